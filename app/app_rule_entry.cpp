/*
 * Carries a rule over D-Bus as one structure and registers it alone and as a list. Both operators
 * must stream the same fields in the same order, or reading no longer matches writing.
 */
#include "app/app_rule_entry.h"

#include <QDBusMetaType>

namespace velmora {

QDBusArgument& operator<<(QDBusArgument& argument, const AppRuleEntry& entry) {
  argument.beginStructure();
  argument << entry.kind << entry.text << entry.slot << entry.enabled;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AppRuleEntry& entry) {
  argument.beginStructure();
  argument >> entry.kind >> entry.text >> entry.slot >> entry.enabled;
  argument.endStructure();
  return argument;
}

void RegisterAppRuleEntry() {
  qDBusRegisterMetaType<AppRuleEntry>();
  qDBusRegisterMetaType<QList<AppRuleEntry>>();
}

}  // namespace velmora
