/*
 * Gives the open button's label and the provider's colour for an origin, keeping no state: the
 * mail client is looked up at each call.
 */
#include "originlook.h"

#include "model/emailclient.h"
#include "store/listfilter.h"
#include "theme.h"

#include <QCoreApplication>

OriginLook::OriginLook(QObject* parent)
    : QObject(parent)
{ }

QString OriginLook::openLabel(Origin::Provider provider)
{
    if (provider == Origin::Provider::Slack)
        return QCoreApplication::translate("Origin", "Open in Slack");
    // Any provider but Slack is treated as e-mail.
    return EmailClientSetting::prefersGmail() ? QCoreApplication::translate("Origin", "Open in Gmail")
                                              : QCoreApplication::translate("Origin", "Open in Superhuman");
}

QColor OriginLook::tint(Origin::Provider provider, int appearance)
{
    // The same pairs colour the starred-e-mail and Slack lists.
    const auto own
        = ListFilter::ownTint(provider == Origin::Provider::Slack ? ListFilter::Tint::Slack : ListFilter::Tint::Email);
    // Dark goes before light; both are `QColor`, so the compiler would not notice a swap.
    return Theme::dynamicColor(Theme::Appearance(appearance), QColor::fromRgb(own->dark), QColor::fromRgb(own->light));
}
