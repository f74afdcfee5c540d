// An application slot rule as D-Bus carries it, (ssub): how it matches
// ("app", "exe", "title"), the text, the slot, on. Shared by the driver's
// service, the rules dialog and the command-line client.
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

namespace velmora {

struct AppRuleEntry {
  QString kind;
  QString text;
  uint slot = 1;
  bool enabled = true;

  bool operator==(const AppRuleEntry&) const = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const AppRuleEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, AppRuleEntry& entry);

// Registers the entry and its list with QtDBus; call before the first
// marshalling (more calls do no harm).
void RegisterAppRuleEntry();

}  // namespace velmora

Q_DECLARE_METATYPE(velmora::AppRuleEntry)
