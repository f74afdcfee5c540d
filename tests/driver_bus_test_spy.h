// Records the driver's PropertiesChanged signals for the D-Bus tests.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

namespace velmora {

class PropertySpy : public QObject {
  Q_OBJECT

 public:
  PropertySpy(QDBusConnection connection, const QString& service, const QString& path)
      : connection_(connection), service_(service), path_(path) {
    connection_.connect(service_, path_, QStringLiteral("org.freedesktop.DBus.Properties"),
                        QStringLiteral("PropertiesChanged"), this, SLOT(OnChanged(QDBusMessage)));
  }
  // The destructor repeats the constructor's five arguments because disconnect removes just the
  // connection made with the same ones.
  ~PropertySpy() override {
    connection_.disconnect(service_, path_, QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), this, SLOT(OnChanged(QDBusMessage)));
  }

  // Waits until a signal has given name the value.
  bool WaitFor(const QString& name, const QVariant& value) {
    // qWaitFor keeps the event loop running, which lets OnChanged fill the map. A value recorded
    // earlier matches at once; after 10 seconds without a match the result is false.
    return QTest::qWaitFor([&] { return changed_.contains(name) && changed_.value(name) == value; }, 10000);
  }
  // Gives an invalid QVariant while no signal has named the property.
  QVariant Last(const QString& name) const { return changed_.value(name); }

 private slots:
  void OnChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() < 2 || args[0].toString() != QLatin1String("org.velmora.Driver1")) return;
    // QtDBus delivers the nested a{sv} map still marshalled, so it needs the cast.
    const QVariantMap changed = qdbus_cast<QVariantMap>(args[1].value<QDBusArgument>());
    // Merged, not replaced: a property that this signal leaves out keeps its last value.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) changed_.insert(it.key(), it.value());
  }

 private:
  QDBusConnection connection_;
  QString service_, path_;
  QVariantMap changed_;
};

}  // namespace velmora
