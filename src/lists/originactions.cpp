/*
 * Answers QML's questions about a task's origin and about action colours through static functions
 * that keep no state. An origin arrives as a `QVariant`; `originOf` turns it into a typed value or
 * nothing, and without one the callers return an empty result or do nothing. Labels, the detail
 * line and opening are passed on to `OriginOpener`. Colours come from the list filters' tint pairs
 * or the theme palette, for the appearance the caller hands in.
 */
#include "originactions.h"

#include "design/theme.h"
#include "lists/core/actionitem.h"
#include "lists/core/originopener.h"
#include "model/environment.h"
#include "model/origin.h"
#include "store/listfilter.h"

namespace {

std::optional<Origin> originOf(const QVariant& value)
{
    // The type must match exactly. `value<Origin>()` on another type would yield a default-made
    // `Origin` that looks like a real one; an undefined or null value from QML stops here instead.
    if (value.metaType() != QMetaType::fromType<Origin>())
        return std::nullopt;
    return value.value<Origin>();
}

QColor adaptive(ListFilter::Tint tint, Theme::Appearance appearance)
{
    const auto own = ListFilter::ownTint(tint);
    // Without a pair of its own a tint gives an invalid `QColor`, which `isValid()` tells apart
    // from a real black.
    if (!own)
        return {};
    return QColor::fromRgb(appearance == Theme::Appearance::Dark ? own->dark : own->light);
}

} // namespace

OriginActions::OriginActions(QObject* parent)
    : QObject(parent)
{ }

QString OriginActions::openLabel(const QVariant& value)
{
    const auto origin = originOf(value);
    return origin ? OriginOpener::openLabel(*origin, OriginOpener::prefersGmail()) : QString();
}

QColor OriginActions::tint(const QVariant& value, int appearance)
{
    const auto origin = originOf(value);
    if (!origin)
        return {};
    // Whatever is not Slack takes the e-mail colour, so a provider added to the enum would too
    // until it is told apart here.
    return adaptive(origin->provider == Origin::Provider::Slack ? ListFilter::Tint::Slack : ListFilter::Tint::Email,
        Theme::Appearance(appearance));
}

QStringList OriginActions::detailLine(const QVariant& value)
{
    const auto origin = originOf(value);
    if (!origin)
        return {};
    // The moment, the time zone and the locale are read at this call; a line already shown keeps
    // its wording until QML asks again.
    return OriginOpener::detailLine(*origin, Environment::now(), Environment::timeZone(), Environment::locale());
}

void OriginActions::open(const QVariant& value)
{
    if (const auto origin = originOf(value))
        OriginOpener().open(*origin);
}

QColor OriginActions::actionTint(int tint, int appearanceValue)
{
    const auto appearance = Theme::Appearance(appearanceValue);
    const auto palette = [appearance](Theme::PaletteColor color) { return Theme::paletteColor(color, appearance); };
    // There is no default label, so the compiler can warn about a tint left out. A number from QML
    // that matches no case reaches the invalid colour at the end.
    switch (ActionItem::Tint(tint)) {
    case ActionItem::Tint::None:
        return {};
    case ActionItem::Tint::Accent:
        return palette(Theme::PaletteColor::Accent);
    case ActionItem::Tint::Flag:
        return palette(Theme::PaletteColor::Flag);
    case ActionItem::Tint::ReadLater:
        // Read later borrows the colour of the reading list, as repeat does that of the repeating
        // list, so action and list match.
        return adaptive(ListFilter::Tint::Reading, appearance);
    case ActionItem::Tint::Work:
        return palette(Theme::PaletteColor::Work);
    case ActionItem::Tint::Personal:
        return palette(Theme::PaletteColor::Personal);
    case ActionItem::Tint::Late:
        return palette(Theme::PaletteColor::Late);
    case ActionItem::Tint::Deadline:
        // The platform's standard orange: no palette colour of ours.
        return appearance == Theme::Appearance::Dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
    case ActionItem::Tint::Repeat:
        return adaptive(ListFilter::Tint::Repeating, appearance);
    case ActionItem::Tint::Delegate:
        return palette(Theme::PaletteColor::Delegate);
    }
    return {};
}
