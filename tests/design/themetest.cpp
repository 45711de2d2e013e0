/*
 * Pins Theme's colours, alpha arithmetic, change signal and card gradients to literal values. The
 * tests share one Theme instance whose appearance survives from one test function to the next, so
 * init() puts it back to Light before each function and each data row. Two tests cover the palette
 * from opposite sides: one walks a table of names and expected colours, the other walks the
 * PaletteColor enum and compares the properties with paletteColor(). The static helpers take the
 * appearance as an argument and so do not depend on the shared instance.
 */
#include "design/theme.h"

#include "model/environment.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
QColor rgba(const char* hex, qreal alpha = 1.0)
{
    QColor color(QString::fromLatin1(hex));
    // Six-digit hex parses as opaque, and the alpha given here then replaces that, so the default
    // of 1.0 leaves the colour opaque.
    color.setAlphaF(float(alpha));
    return color;
}

// Compares 8 bits per channel, so colours that differ only in storage precision or colour spec
// count as equal. An alpha of 0.08, for instance, is compared as 20 of 255.
bool sameColor(const QColor& a, const QColor& b)
{
    return a.rgba() == b.rgba();
}
} // namespace

class ThemeTest : public QObject
{
    Q_OBJECT

private:
    // Held by the test object so that the pinned time and zone span all its test functions.
    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    // Tests such as paletteByAppearance end in Dark; without this reset their next row would read
    // dark colours where it expects light ones.
    void init() { Theme::instance()->setAppearance(Theme::Appearance::Light); }

    // Read through the QML-facing properties, so a getter wired to the wrong colour shows up.
    void paletteByAppearance_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        // The name is both the row's tag and the property that paletteByAppearance reads, so it
        // must match the property's spelling exactly.
        const auto row = [](const char* name, QColor light, QColor dark) {
            QTest::newRow(name) << QString::fromLatin1(name) << light << dark;
        };
        row("accent", rgba("#2B59E6"), rgba("#7FB2FF"));
        row("accentDeep", rgba("#173CB0"), rgba("#3D74D6"));
        row("surface", rgba("#FFFFFF"), rgba("#0E0E11"));
        row("accentTint", rgba("#E7EDFD"), rgba("#1D2A40"));
        row("accentText", rgba("#2346C4"), rgba("#9CC3FF"));
        row("ink", rgba("#1C1F26"), rgba("#F2F1EF"));
        row("inkSecondary", rgba("#343946"), rgba("#D6D4D0"));
        row("inkTertiary", rgba("#6B7180"), rgba("#9A978F"));
        row("inkFaint", rgba("#868C99"), rgba("#7D7A73"));
        row("chipInk", rgba("#565C6A"), rgba("#C4C1BA"));
        row("canvasBottom", rgba("#EFF1F5"), rgba("#0E0E11"));
        row("canvasTop", rgba("#F9FAFC"), rgba("#16161A"));
        row("chipFill", rgba("#EEF0F4"), rgba("#2A2A31"));
        row("wellFill", rgba("#E4E7EE"), rgba("#141418"));
        row("raised", rgba("#FFFFFF"), rgba("#2C2C33"));
        row("segmentTrack", rgba("#F4F5F8"), rgba("#25252B"));
        row("cardHighlight", rgba("#FFFFFF"), rgba("#FFFFFF", 0.08));
        row("hairline", rgba("#141928", 0.06), rgba("#FFFFFF", 0.07));
        row("shadowTone", rgba("#1A2033"), rgba("#000000"));
        // Black at alpha 0 is distinct from shadowTone's opaque black, because sameColor includes
        // the alpha.
        row("sheen", rgba("#FFFFFF"), rgba("#000000", 0.0));
        row("late", rgba("#C42A1D"), rgba("#FF6B5E"));
        row("lateTint", rgba("#FDE9E6"), rgba("#3A1D1B"));
        row("soon", rgba("#B4621C"), rgba("#F0A65E"));
        row("soonTint", rgba("#FFF1E3"), rgba("#3A2A18"));
        row("work", rgba("#3D5BD9"), rgba("#7F9CFF"));
        row("personal", rgba("#C9742F"), rgba("#E2A15C"));
        row("flag", rgba("#E8892E"), rgba("#F0A04B"));
        row("delegate", rgba("#6A4BC4"), rgba("#A58CF0"));
        row("delegateTint", rgba("#EFE9FB"), rgba("#2A2340"));
    }

    void paletteByAppearance()
    {
        QFETCH(QString, name);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        Theme* theme = Theme::instance();
        const QByteArray property = name.toLatin1();
        // Needed before the reads: an unknown property yields an invalid QColor, whose rgba() is
        // opaque black, so a missing shadowTone would still match its dark value.
        QVERIFY2(theme->metaObject()->indexOfProperty(property.constData()) >= 0, "every palette colour is a property");
        QVERIFY(sameColor(theme->property(property.constData()).value<QColor>(), light));
        // The light value has to be read before this switch; the same getter must then follow the
        // instance to the dark one.
        theme->setAppearance(Theme::Appearance::Dark);
        QVERIFY(sameColor(theme->property(property.constData()).value<QColor>(), dark));
    }

    void everyPaletteColourIsAProperty()
    {
        const QMetaEnum names = QMetaEnum::fromType<Theme::PaletteColor>();
        // Equals the number of rows in paletteByAppearance_data. A new enumerator fails here until
        // the count is raised, which is the cue to add its row there too.
        QCOMPARE(names.keyCount(), 29);
        for (int i = 0; i < names.keyCount(); ++i) {
            QByteArray key = names.key(i);
            // Enum keys and properties differ only in the first letter: Hairline is read as
            // hairline. The QByteArray is a copy, so it may be changed.
            key[0] = char(QChar::toLower(uint(key[0])));
            const QColor viaProperty = Theme::instance()->property(key.constData()).value<QColor>();
            // Uses the enumerator's value, not its index, so the test holds whatever numbers the
            // enum assigns.
            QVERIFY2(sameColor(viaProperty,
                         Theme::paletteColor(Theme::PaletteColor(names.value(i)), Theme::Appearance::Light)),
                key.constData());
        }
    }

    void theResolverPicksByAppearance()
    {
        const QColor dark = rgba("#111115");
        const QColor light = rgba("#E4E7EE");
        QVERIFY(sameColor(Theme::dynamicColor(Theme::Appearance::Dark, dark, light), dark));
        QVERIFY(sameColor(Theme::dynamicColor(Theme::Appearance::Light, dark, light), light));
        // sameColor cannot tell specs apart because rgba() converts to RGB first, hence this
        // separate check.
        QCOMPARE(Theme::dynamicColor(Theme::Appearance::Dark, dark, light).spec(), QColor::Rgb);
    }

    void aSwitchNotifiesOnceAndOnlyOnAChange()
    {
        Theme* theme = Theme::instance();
        // Attached after init() has run, so the reset to Light is not counted.
        QSignalSpy changed(theme, &Theme::appearanceChanged);
        theme->setAppearance(Theme::Appearance::Light);
        QCOMPARE(changed.count(), 0);
        theme->setAppearance(Theme::Appearance::Dark);
        QCOMPARE(changed.count(), 1);
        QVERIFY(theme->isDark());
        theme->setAppearance(Theme::Appearance::Dark);
        QCOMPARE(changed.count(), 1);
    }

    void fadedMultipliesTheOwnAlpha()
    {
        const QColor hairline = Theme::paletteColor(Theme::PaletteColor::Hairline, Theme::Appearance::Light);
        // 0.06 times 0.5 is 0.03. Rounding to thousandths, 30 on both sides, absorbs the error of
        // the stored alpha.
        QCOMPARE(qRound(Theme::faded(hairline, 0.5).alphaF() * 1000), qRound(0.03 * 1000));
        // An opaque colour has alpha 1, so the result is the factor itself, and both sides are
        // rounded alike when stored.
        QCOMPARE(Theme::faded(rgba("#2B59E6"), 0.22).alphaF(), rgba("#2B59E6", 0.22).alphaF());
    }

    void neutralGlassTint()
    {
        // QCOMPARE uses QColor's own equality here, which is stricter than sameColor: spec and
        // full alpha precision must match.
        QCOMPARE(Theme::neutralGlassTint(Theme::Appearance::Light), rgba("#FFFFFF", 0.35));
        QCOMPARE(Theme::neutralGlassTint(Theme::Appearance::Dark), rgba("#FFFFFF", 0.04));
        QSignalSpy changed(Theme::instance(), &Theme::appearanceChanged);
        Theme::instance()->setAppearance(Theme::Appearance::Dark);
        QCOMPARE(Theme::instance()->glassTint(), rgba("#FFFFFF", 0.04));
    }

    void cardGradient_data()
    {
        QTest::addColumn<Theme::Appearance>("appearance");
        QTest::addColumn<bool>("warm");
        // A QVariant, since the tint may be absent, null or a CardTint passed as an int.
        QTest::addColumn<QVariant>("tint");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        const QVariant none;
        const auto tint = [](Theme::CardTint t) { return QVariant(int(t)); };
        QTest::newRow("plain") << Theme::Appearance::Light << false << none << rgba("#FFFFFF") << rgba("#F9FAFC");
        QTest::newRow("warm flag") << Theme::Appearance::Light << true << none << rgba("#FDF9F4") << rgba("#F8F1EA");
        QTest::newRow("tint wins over warm")
            << Theme::Appearance::Light << true << tint(Theme::CardTint::Cool) << rgba("#F8FAFF") << rgba("#F1F4FB");
        // Gives the same colours as no tint and no warm flag, which shows that Plain is a choice
        // of its own and not read as "unset".
        QTest::newRow("plain tint wins over warm")
            << Theme::Appearance::Light << true << tint(Theme::CardTint::Plain) << rgba("#FFFFFF") << rgba("#F9FAFC");
        // This variant is valid but holds a null pointer, unlike the invalid one in the rows
        // above; both must fall back to the warm flag.
        QTest::newRow("null tint defers to warm")
            << Theme::Appearance::Light << true << QVariant::fromValue(nullptr) << rgba("#FDF9F4") << rgba("#F8F1EA");
        QTest::newRow("plain, dark") << Theme::Appearance::Dark << false << none << rgba("#202026") << rgba("#1A1A1F");
        QTest::newRow("warm, dark") << Theme::Appearance::Dark << false << tint(Theme::CardTint::Warm)
                                    << rgba("#25221F") << rgba("#1E1B19");
        QTest::newRow("cool, dark") << Theme::Appearance::Dark << false << tint(Theme::CardTint::Cool)
                                    << rgba("#20232F") << rgba("#1A1D27");
    }

    void cardGradient()
    {
        QFETCH(Theme::Appearance, appearance);
        QFETCH(bool, warm);
        QFETCH(QVariant, tint);
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);
        const QVariantList colors = Theme::cardGradient(appearance, warm, tint);
        // Checked first because at() asserts on an index out of range.
        QCOMPARE(colors.size(), 2);
        QVERIFY(sameColor(colors.at(0).value<QColor>(), top));
        QVERIFY(sameColor(colors.at(1).value<QColor>(), bottom));
    }
};

QTEST_MAIN(ThemeTest)
#include "themetest.moc"
