#pragma once

#include <QString>
#include <QStringView>
#include <optional>

/// The mail client that starred e-mails open in, Superhuman first. Kept in the standard settings
/// under "emailClient" as "superhuman" or "gmail".
enum class EmailClient
{
    Superhuman,
    Gmail,
};

namespace EmailClientSetting {

inline constexpr QStringView key = u"emailClient";

QString rawValue(EmailClient client);
std::optional<EmailClient> fromRaw(QStringView raw);
/// The stored choice; Superhuman when nothing, or neither value, is stored.
EmailClient stored();
/// Read afresh: true only when "gmail" is stored.
inline bool prefersGmail()
{
    return stored() == EmailClient::Gmail;
}
void store(EmailClient client);

} // namespace EmailClientSetting
