/*
 * Keeps the chosen mail client in the settings as a short text. Reading and writing both go
 * through rawValue, so each spelling exists once.
 */
#include "emailclient.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace EmailClientSetting {

QString rawValue(EmailClient client)
{
    return client == EmailClient::Gmail ? u"gmail"_s : u"superhuman"_s;
}

std::optional<EmailClient> fromRaw(QStringView raw)
{
    for (const EmailClient client : {EmailClient::Superhuman, EmailClient::Gmail}) {
        // The match is exact and case-sensitive: "Gmail" gives nothing, which stored() turns into
        // Superhuman.
        if (raw == rawValue(client))
            return client;
    }
    return std::nullopt;
}

EmailClient stored()
{
    const QVariant value = QSettings().value(key.toString());
    // Covers a key never set, too: its invalid variant is no string.
    if (value.typeId() != QMetaType::QString)
        return EmailClient::Superhuman;
    return fromRaw(value.toString()).value_or(EmailClient::Superhuman);
}

void store(EmailClient client)
{
    QSettings().setValue(key.toString(), rawValue(client));
}

} // namespace EmailClientSetting
