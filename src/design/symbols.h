#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// The system symbols the views name ("sun.max", "xmark", ...) drawn as glyphs of the Material
/// Icons font. Exposed to QML as `Symbols`; `SymbolImage` draws one.
class Symbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    /// The icon font's family, or empty when it could not be loaded (every symbol is then drawn
    /// as a stand-in).
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    /// Every symbol name of the table, sorted.
    Q_PROPERTY(QStringList names READ names CONSTANT)

public:
    struct Glyph
    {
        char16_t codepoint;
        /// Drawn with a diagonal stroke over it: the font has no crossed-out form of this glyph.
        bool slashed = false;
    };

    static constexpr auto FontPath
        = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

    explicit Symbols(QObject* parent = nullptr);

    /// The glyph for a symbol name; none when the name has no match in the table.
    static std::optional<Glyph> lookup(QStringView name);
    /// Every symbol name of the table.
    static QStringList names();
    /// Loads the font on first use (needs a QGuiApplication).
    static QString fontFamily();

    /// The glyph as text, or empty when the symbol needs a stand-in.
    Q_INVOKABLE QString glyph(const QString& name) const;
    Q_INVOKABLE bool slashed(const QString& name) const;
};
