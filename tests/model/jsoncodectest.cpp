/*
 * Checks how JsonCodec turns JSON text into typed values and which inputs it refuses with
 * DecodeError. The data-driven tests pair each text with a `readable` flag, and the test body
 * turns a thrown DecodeError into false and compares the two. The other tests pin the error's
 * path, the handling of null and the failure on cut-off text.
 */
#include "model/jsoncodec.h"

#include "model/jsonvalue.h"

#include <QTest>

class JsonCodecTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void integers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << true;
        QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << true;
        // One past either end of qint64 must be refused, not wrapped or rounded to a neighbour.
        QTest::newRow("int64 max + 1") << QByteArray("9223372036854775808") << false;
        QTest::newRow("below int64 min") << QByteArray("-9223372036854775809") << false;
        QTest::newRow("fraction") << QByteArray("2.5") << false;
        QTest::newRow("string") << QByteArray("\"2\"") << false;
        QTest::newRow("boolean") << QByteArray("true") << false;
    }
    void integers()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        bool read = true;
        try {
            JsonCodec::decode<qint64>(JsonCodec::parse(text));
        } catch (const DecodeError&) {
            read = false;
        }
        QCOMPARE(read, readable);
    }

    void errorsNameTheFailingPath()
    {
        const Json doc = JsonCodec::parse(R"({"items": [1, 2, "x"]})");
        try {
            JsonCodec::required<QList<qint64>>(doc, "items");
            // Reached only when nothing was thrown; without it a decode that wrongly succeeds
            // would pass unnoticed.
            QFAIL("decoded a list with a string in it");
        } catch (const DecodeError& error) {
            // The index counts from zero, so the third element, "x", is items[2].
            QCOMPARE(error.path(), QStringLiteral("items[2]"));
        }
    }

    void nullReadsAsMissing()
    {
        const Json doc = JsonCodec::parse(R"({"a": null})");
        QVERIFY(!JsonCodec::optional<QString>(doc, "a"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, JsonCodec::required<QString>(doc, "a"));
    }

    void nestingIsBounded_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("readable");
        auto arrays = [](int depth) -> QByteArray { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
        auto objects = [](int depth) -> QByteArray {
            // objects(2) gives {"k":{"k":0}}: the innermost 0 is a scalar and adds no level.
            return QByteArray("{\"k\":").repeated(depth) + "0" + QByteArray(depth, '}');
        };
        QTest::newRow("64 arrays") << arrays(64) << true;
        QTest::newRow("65 arrays") << arrays(65) << false;
        QTest::newRow("64 objects") << objects(64) << true;
        QTest::newRow("65 objects") << objects(65) << false;
        // Two objects around 63 arrays: neither kind passes 64 alone, so this fails only if both
        // count towards one depth.
        QTest::newRow("arrays in objects, 65 in all") << "{\"a\":{\"b\":" + arrays(63) + "}}" << false;
        QTest::newRow("50,000 arrays") << arrays(50000) << false;
        QTest::newRow("brackets inside a string") << "[\"" + QByteArray(100, '[') + "\"]" << true;
        QTest::newRow("escaped quote, then brackets inside the string")
            << "[\"\\\"" + QByteArray(100, '{') + "\"]" << true;
        // Opens 3001 brackets but is never more than 4 deep, so closing brackets must lower the
        // count.
        QTest::newRow("many shallow values") << "[" + QByteArray(arrays(3) + ",").repeated(1000) + "0]" << true;
    }
    void nestingIsBounded()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, readable);
        // Asks the depth check directly, apart from the parse below, so both must agree with the
        // row.
        QCOMPARE(JsonCodec::nestsTooDeep(text), !readable);
        bool read = true;
        try {
            // The value reader recurses over what the parser gives it.
            JSONValue::fromJson(JsonCodec::parse(text));
        } catch (const DecodeError&) {
            read = false;
        }
        QCOMPARE(read, readable);
    }

    void malformedTextIsADecodeError() { QVERIFY_THROWS_EXCEPTION(DecodeError, JsonCodec::parse("{\"a\": ")); }
};

QTEST_GUILESS_MAIN(JsonCodecTest)
#include "jsoncodectest.moc"
