#pragma once

#include <QColor>
#include <QMarginsF>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

class QQmlEngine;
class QJSEngine;

/// The palette of every view and the rule that resolves an adaptive colour for the current
/// appearance. One instance per process (C++ ownership), exposed to QML as the singleton `Theme`.
/// Every colour property notifies on an appearance change, so a binding taken once follows later
/// switches between light and dark.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(Appearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY appearanceChanged)

    Q_PROPERTY(QColor accent READ accent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentDeep READ accentDeep NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentTint READ accentTint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentText READ accentText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkTertiary READ inkTertiary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkFaint READ inkFaint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor chipInk READ chipInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor canvasBottom READ canvasBottom NOTIFY appearanceChanged)
    Q_PROPERTY(QColor canvasTop READ canvasTop NOTIFY appearanceChanged)
    Q_PROPERTY(QColor chipFill READ chipFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor wellFill READ wellFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor raised READ raised NOTIFY appearanceChanged)
    Q_PROPERTY(QColor segmentTrack READ segmentTrack NOTIFY appearanceChanged)
    Q_PROPERTY(QColor cardHighlight READ cardHighlight NOTIFY appearanceChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shadowTone READ shadowTone NOTIFY appearanceChanged)
    Q_PROPERTY(QColor sheen READ sheen NOTIFY appearanceChanged)
    Q_PROPERTY(QColor late READ late NOTIFY appearanceChanged)
    Q_PROPERTY(QColor lateTint READ lateTint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor soon READ soon NOTIFY appearanceChanged)
    Q_PROPERTY(QColor soonTint READ soonTint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor work READ work NOTIFY appearanceChanged)
    Q_PROPERTY(QColor personal READ personal NOTIFY appearanceChanged)
    Q_PROPERTY(QColor flag READ flag NOTIFY appearanceChanged)
    Q_PROPERTY(QColor delegate READ delegate NOTIFY appearanceChanged)
    Q_PROPERTY(QColor delegateTint READ delegateTint NOTIFY appearanceChanged)

    /// The neutral glass tint, resolved afresh for the current appearance.
    Q_PROPERTY(QColor glassTint READ glassTint NOTIFY appearanceChanged)
    /// The desktop's standard gray, the same in both appearances: the tile of neutral detail rows.
    Q_PROPERTY(QColor systemGray READ systemGray CONSTANT)
    /// The desktop's standard orange: the tile of deadline rows.
    Q_PROPERTY(QColor systemOrange READ systemOrange CONSTANT)

public:
    /// The two appearances a colour can resolve for. Whatever the desktop reports that is not
    /// a preference for dark resolves as light.
    enum class Appearance
    {
        Light,
        Dark
    };
    Q_ENUM(Appearance)

    enum class PaletteColor
    {
        Accent,
        AccentDeep,
        Surface,
        AccentTint,
        AccentText,
        Ink,
        InkSecondary,
        InkTertiary,
        InkFaint,
        ChipInk,
        CanvasBottom,
        CanvasTop,
        ChipFill,
        WellFill,
        Raised,
        SegmentTrack,
        CardHighlight,
        Hairline,
        ShadowTone,
        Sheen,
        Late,
        LateTint,
        Soon,
        SoonTint,
        Work,
        Personal,
        Flag,
        Delegate,
        DelegateTint
    };
    Q_ENUM(PaletteColor)

    /// The colour family of a porcelain card.
    enum class CardTint
    {
        Plain,
        Warm,
        Cool
    };
    Q_ENUM(CardTint)

    /// The process-wide theme; created on first use, never destroyed before the process ends.
    static Theme* instance();
    static Theme* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    Appearance appearance() const { return m_appearance; }
    /// Storing the current appearance again changes nothing and notifies nobody.
    void setAppearance(Appearance appearance);
    bool isDark() const { return m_appearance == Appearance::Dark; }

    /// The resolver of every adaptive colour: `dark` under the dark appearance, else `light`.
    Q_INVOKABLE static QColor dynamicColor(Theme::Appearance appearance, const QColor& dark, const QColor& light);
    /// A palette colour as it resolves under `appearance`.
    static QColor paletteColor(PaletteColor name, Appearance appearance);
    /// `color` with `opacity` applied on top of its own alpha.
    Q_INVOKABLE static QColor faded(const QColor& color, qreal opacity);

    static QColor neutralGlassTint(Appearance appearance);
    /// The top and bottom colours of a porcelain card: the tint when one is given, else warm or plain.
    static std::pair<QColor, QColor> cardGradient(Appearance appearance, bool warm, std::optional<CardTint> tint);
    /// For QML: `tint` is a `Theme.CardTint` value, or undefined/null for none. Gives [top, bottom].
    Q_INVOKABLE static QVariantList cardGradient(Theme::Appearance appearance, bool warm, const QVariant& tint);
    /// Padding of a meta chip: 7 before the content when it starts with a dot or a symbol, else 9;
    /// 9 after it; 3 above and below.
    static QMarginsF chipPadding(bool hasDot, bool hasSymbol);
    /// For QML: the same as {left, top, right, bottom}.
    Q_INVOKABLE static QVariantMap chipPaddingFor(bool hasDot, bool hasSymbol);

    QColor accent() const { return color(PaletteColor::Accent); }
    QColor accentDeep() const { return color(PaletteColor::AccentDeep); }
    QColor surface() const { return color(PaletteColor::Surface); }
    QColor accentTint() const { return color(PaletteColor::AccentTint); }
    QColor accentText() const { return color(PaletteColor::AccentText); }
    QColor ink() const { return color(PaletteColor::Ink); }
    QColor inkSecondary() const { return color(PaletteColor::InkSecondary); }
    QColor inkTertiary() const { return color(PaletteColor::InkTertiary); }
    QColor inkFaint() const { return color(PaletteColor::InkFaint); }
    QColor chipInk() const { return color(PaletteColor::ChipInk); }
    QColor canvasBottom() const { return color(PaletteColor::CanvasBottom); }
    QColor canvasTop() const { return color(PaletteColor::CanvasTop); }
    QColor chipFill() const { return color(PaletteColor::ChipFill); }
    QColor wellFill() const { return color(PaletteColor::WellFill); }
    QColor raised() const { return color(PaletteColor::Raised); }
    QColor segmentTrack() const { return color(PaletteColor::SegmentTrack); }
    QColor cardHighlight() const { return color(PaletteColor::CardHighlight); }
    QColor hairline() const { return color(PaletteColor::Hairline); }
    QColor shadowTone() const { return color(PaletteColor::ShadowTone); }
    QColor sheen() const { return color(PaletteColor::Sheen); }
    QColor late() const { return color(PaletteColor::Late); }
    QColor lateTint() const { return color(PaletteColor::LateTint); }
    QColor soon() const { return color(PaletteColor::Soon); }
    QColor soonTint() const { return color(PaletteColor::SoonTint); }
    QColor work() const { return color(PaletteColor::Work); }
    QColor personal() const { return color(PaletteColor::Personal); }
    QColor flag() const { return color(PaletteColor::Flag); }
    QColor delegate() const { return color(PaletteColor::Delegate); }
    QColor delegateTint() const { return color(PaletteColor::DelegateTint); }
    QColor glassTint() const { return neutralGlassTint(m_appearance); }
    static QColor systemGray() { return QColor(0x8E, 0x8E, 0x93); }
    static QColor systemOrange() { return QColor(0xFF, 0x95, 0x00); }

    QColor color(PaletteColor name) const { return paletteColor(name, m_appearance); }

Q_SIGNALS:
    void appearanceChanged();

private:
    explicit Theme(QObject* parent = nullptr);

    Appearance m_appearance = Appearance::Light;
};
