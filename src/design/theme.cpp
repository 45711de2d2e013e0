/*
 * Resolves the adaptive colours of the views and the padding of chips. Each colour is held as a
 * light and dark pair in a compile-time table, and `resolve` passes the pair to `dynamicColor`,
 * which picks one side. The static functions take the appearance as an argument and keep no state;
 * the shared instance holds the current one, and its change signal makes QML bindings read their
 * colours again. The tables are indexed by enum value, so their rows must stay in the order of the
 * enums in the header.
 */
#include "theme.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct Rgba
{
    int red;
    int green;
    int blue;
    qreal alpha = 1.0;

    QColor toColor() const
    {
        QColor c = QColor::fromRgb(red, green, blue);
        c.setAlphaF(float(alpha));
        return c;
    }
};

struct AdaptiveColor
{
    Rgba light;
    Rgba dark;
};

// Splits a 0xRRGGBB number into its channels: 0x2B59E6 gives 43, 89 and 230. Opacity is passed
// separately, as bits above the lowest 24 are dropped.
constexpr Rgba hex(unsigned int rgb, qreal alpha = 1.0)
{
    return {int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff), alpha};
}

// In the order of Theme::PaletteColor.
constexpr std::array<AdaptiveColor, 29> palette{{
    {hex(0x2B59E6), hex(0x7FB2FF)}, // accent
    {hex(0x173CB0), hex(0x3D74D6)}, // accentDeep
    {hex(0xFFFFFF), hex(0x0E0E11)}, // surface
    {hex(0xE7EDFD), hex(0x1D2A40)}, // accentTint
    {hex(0x2346C4), hex(0x9CC3FF)}, // accentText
    {hex(0x1C1F26), hex(0xF2F1EF)}, // ink
    {hex(0x343946), hex(0xD6D4D0)}, // inkSecondary
    {hex(0x6B7180), hex(0x9A978F)}, // inkTertiary
    {hex(0x868C99), hex(0x7D7A73)}, // inkFaint
    {hex(0x565C6A), hex(0xC4C1BA)}, // chipInk
    {hex(0xEFF1F5), hex(0x0E0E11)}, // canvasBottom
    {hex(0xF9FAFC), hex(0x16161A)}, // canvasTop
    {hex(0xEEF0F4), hex(0x2A2A31)}, // chipFill
    {hex(0xE4E7EE), hex(0x141418)}, // wellFill
    {hex(0xFFFFFF), hex(0x2C2C33)}, // raised
    {hex(0xF4F5F8), hex(0x25252B)}, // segmentTrack
    {hex(0xFFFFFF), hex(0xFFFFFF, 0.08)}, // cardHighlight
    {hex(0x141928, 0.06), hex(0xFFFFFF, 0.07)}, // hairline
    {hex(0x1A2033), hex(0x000000)}, // shadowTone
    {hex(0xFFFFFF), hex(0x000000, 0.0)}, // sheen
    {hex(0xC42A1D), hex(0xFF6B5E)}, // late
    {hex(0xFDE9E6), hex(0x3A1D1B)}, // lateTint
    {hex(0xB4621C), hex(0xF0A65E)}, // soon
    {hex(0xFFF1E3), hex(0x3A2A18)}, // soonTint
    {hex(0x3D5BD9), hex(0x7F9CFF)}, // work
    {hex(0xC9742F), hex(0xE2A15C)}, // personal
    {hex(0xE8892E), hex(0xF0A04B)}, // flag
    {hex(0x6A4BC4), hex(0xA58CF0)}, // delegate
    {hex(0xEFE9FB), hex(0x2A2340)}, // delegateTint
}};

struct CardFamily
{
    AdaptiveColor top;
    AdaptiveColor bottom;
};

// In the order of Theme::CardTint.
constexpr std::array<CardFamily, 3> cardFamilies{{
    {{hex(0xFFFFFF), hex(0x202026)}, {hex(0xF9FAFC), hex(0x1A1A1F)}}, // plain
    {{hex(0xFDF9F4), hex(0x25221F)}, {hex(0xF8F1EA), hex(0x1E1B19)}}, // warm
    {{hex(0xF8FAFF), hex(0x20232F)}, {hex(0xF1F4FB), hex(0x1A1D27)}}, // cool
}};

QColor resolve(Theme::Appearance appearance, const AdaptiveColor& color)
{
    // The order flips here: the pair stores light first, while `dynamicColor` takes dark first.
    return Theme::dynamicColor(appearance, color.dark.toColor(), color.light.toColor());
}

} // namespace

Theme::Theme(QObject* parent)
    : QObject(parent)
{ }

Theme* Theme::instance()
{
    // Only the pointer is static, so no destructor runs for the theme at exit.
    static Theme* theme = new Theme;
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    Theme* theme = instance();
    // Without this the QML engine would take ownership of the singleton and delete it along with
    // itself, leaving `instance` with a dangling pointer.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void Theme::setAppearance(Appearance appearance)
{
    if (m_appearance == appearance)
        return;
    // Stored before the signal, because bindings read the colours again while it is being emitted.
    m_appearance = appearance;
    Q_EMIT appearanceChanged();
}

QColor Theme::dynamicColor(Appearance appearance, const QColor& dark, const QColor& light)
{
    const QColor& chosen = appearance == Appearance::Dark ? dark : light;
    return chosen.toRgb();
}

QColor Theme::paletteColor(PaletteColor name, Appearance appearance)
{
    // An enum value past the end of the table makes `at` throw.
    return resolve(appearance, palette.at(std::size_t(name)));
}

QColor Theme::faded(const QColor& color, qreal opacity)
{
    QColor result = color;
    // Opacity is clamped to 0..1, then multiplied: a colour of alpha 0.06 faded by 0.5 ends near
    // 0.03.
    result.setAlphaF(float(color.alphaF() * qBound(0.0, opacity, 1.0)));
    return result;
}

QColor Theme::neutralGlassTint(Appearance appearance)
{
    return resolve(appearance, {hex(0xFFFFFF, 0.35), hex(0xFFFFFF, 0.04)});
}

std::pair<QColor, QColor> Theme::cardGradient(Appearance appearance, bool warm, std::optional<CardTint> tint)
{
    // A given tint overrides `warm`, even when it is Plain.
    const CardTint family = tint.value_or(warm ? CardTint::Warm : CardTint::Plain);
    const CardFamily& colors = cardFamilies.at(std::size_t(family));
    return {resolve(appearance, colors.top), resolve(appearance, colors.bottom)};
}

QVariantList Theme::cardGradient(Appearance appearance, bool warm, const QVariant& tint)
{
    std::optional<CardTint> family;
    if (tint.isValid() && !tint.isNull()) {
        bool ok = false;
        const int value = tint.toInt(&ok);
        // A value that is not a number or lies outside the table, such as 3, leaves the family
        // empty, so `warm` decides.
        if (ok && value >= 0 && value < int(cardFamilies.size()))
            family = CardTint(value);
    }
    const auto [top, bottom] = cardGradient(appearance, warm, family);
    return {top, bottom};
}

QMarginsF Theme::chipPadding(bool hasDot, bool hasSymbol)
{
    return {hasDot || hasSymbol ? 7.0 : 9.0, 3.0, 9.0, 3.0};
}

QVariantMap Theme::chipPaddingFor(bool hasDot, bool hasSymbol)
{
    const QMarginsF padding = chipPadding(hasDot, hasSymbol);
    return {{u"left"_s, padding.left()}, {u"top"_s, padding.top()}, {u"right"_s, padding.right()},
        {u"bottom"_s, padding.bottom()}};
}
