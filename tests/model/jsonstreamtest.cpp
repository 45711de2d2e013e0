// test-labels: unit
#include "model/jsonstream.h"

#include "model/jsoncodec.h"

#include <QBuffer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives its bytes a few at a time, so that every token of a text is cut somewhere.
class Trickle : public QBuffer
{
public:
    // Past `failAt`, every read fails.
    Trickle(const QByteArray& bytes, qint64 step, qint64 failAt = -1)
        : m_step(step)
        , m_failAt(failAt)
    {
        setData(bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_failAt >= 0 && pos() >= m_failAt)
            return -1;
        return QBuffer::readData(data, qMin(maxSize, m_step));
    }

private:
    qint64 m_step;
    qint64 m_failAt;
};

// The document's member "x" as the streamed reader reads it from the text, and from a device
// giving `step` bytes at a time; none when it does not read.
std::optional<Json> streamedMember(const QByteArray& text, qint64 step = 0)
{
    try {
        StreamedObject document;
        document.keep("x");
        if (step > 0) {
            Trickle device(text, step);
            document.parse(device);
        } else {
            document.parse(QByteArrayView(text));
        }
        return document.values().contains("x") ? document.values()["x"] : Json();
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

// Text held whole is read by the streamed reader's own scanner; every text must read as the
// document parser reads it: the same value, of the same type, or a failure for both.
class JsonStreamTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textReadsAsTheDocumentParserReadsIt_data()
    {
        QTest::addColumn<QByteArray>("value");

        // Plain literals: moc misreads raw ones that hold escapes.
        const QList<std::pair<const char*, QByteArray>> cases = {
            {"zero", "0"},
            {"negative zero", "-0"},
            {"int64 min", "-9223372036854775808"},
            {"below int64 min", "-9223372036854775809"},
            {"uint64 max", "18446744073709551615"},
            {"beyond 64 bits", "18446744073709551616"},
            {"fraction and exponent", "-12.5e-3"},
            {"capital exponent with sign", "1E+2"},
            {"too small for a double", "1e-400"},
            {"too large for a double", "1e400"},
            {"leading zero", "01"},
            {"leading plus", "+1"},
            {"bare fraction", ".5"},
            {"empty fraction", "1."},
            {"empty exponent", "1e"},
            {"minus alone", "-"},
            {"literals", "[true, false, null]"},
            {"misspelt literal", "tru"},
            {"literal cut short", "nul"},
            {"escapes", "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\""},
            {"unicode escapes", "\"\\u00e9\\u20AC\\ud83d\\ude00\\u0000\""},
            {"unknown escape", "\"\\x\""},
            {"short unicode escape", "\"\\u12\""},
            {"high surrogate alone", "\"\\ud83d\""},
            {"high surrogate and a letter", "\"\\ud83dx\""},
            {"high surrogate and a non-low escape", "\"\\ud83d\\u0041\""},
            {"low surrogate alone", "\"\\ude00\""},
            {"raw characters beyond the basic plane", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf\""},
            {"overlong form", "\"\xc0\xaf\""},
            {"overlong three-byte form", "\"\xe0\x80\xaf\""},
            {"encoded surrogate", "\"\xed\xa0\x80\""},
            {"past U+10FFFF", "\"\xf4\x90\x80\x80\""},
            {"cut sequence", "\"\xe2\x82\""},
            {"stray continuation byte", "\"\x80\""},
            {"raw control character", "\"a\tb\""},
            {"unterminated text", "\"abc"},
            {"nested containers", "{\"a\": [1, {\"b\": []}, {}], \"c\": {\"d\": null}}"},
            {"space of every kind", " [ 1 ,\t2\r\n, 3 ] "},
            {"trailing comma in a list", "[1, 2,]"},
            {"trailing comma in an object", "{\"a\": 1,}"},
            {"missing colon", "{\"a\" 1}"},
            {"name that is not text", "{1: 2}"},
            {"unclosed list", "[1, 2"},
            {"mismatched close", "[1}"},
            {"duplicate names", "{\"a\": 1, \"a\": 2}"},
        };
        for (const auto& [name, value] : cases)
            QTest::newRow(name) << value;
    }

    void textReadsAsTheDocumentParserReadsIt()
    {
        QFETCH(QByteArray, value);
        const QByteArray text = "{\"before\": 1, \"x\": " + value + "}";

        std::optional<Json> whole;
        try {
            whole = JsonCodec::parse(text)["x"];
        } catch (const DecodeError&) { }
        // From a device, cut at every byte and at other places.
        for (const qint64 step : {0, 1, 2, 3, 5}) {
            const std::optional<Json> streamed = streamedMember(text, step);
            QCOMPARE(bool(streamed), bool(whole));
            if (whole) {
                QCOMPARE(streamed->type(), whole->type());
                QCOMPARE(streamed->dump(), whole->dump());
            }
        }
    }

    void documentFraming_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("byte order mark") << "\xef\xbb\xbf{\"a\": 1}"_ba;
        QTest::newRow("text after the document") << "{\"a\": 1} x"_ba;
        QTest::newRow("second document") << "{\"a\": 1}{}"_ba;
        QTest::newRow("empty") << ""_ba;
        QTest::newRow("space only") << "  \n"_ba;
        QTest::newRow("space around") << "\n {\"a\": 1} \t"_ba;
        QTest::newRow("number at the very end") << "{\"x\": 1} 2"_ba;
    }

    void documentFraming()
    {
        QFETCH(QByteArray, text);
        bool wholeReads = true;
        try {
            JsonCodec::parse(text);
        } catch (const DecodeError&) {
            wholeReads = false;
        }
        for (const qint64 step : {0, 1, 2})
            QCOMPARE(bool(streamedMember(text, step)), wholeReads);
    }

    // A device that fails to read fails the document.
    void readFailure_data()
    {
        QTest::addColumn<qint64>("failAt");
        QTest::newRow("at once") << qint64(0);
        QTest::newRow("inside the document") << qint64(5);
    }

    void readFailure()
    {
        QFETCH(qint64, failAt);
        Trickle device("{\"x\": 12}"_ba, 3, failAt);
        StreamedObject document;
        document.keep("x");
        QVERIFY_THROWS_EXCEPTION(DecodeError, document.parse(device));
    }
};

QTEST_GUILESS_MAIN(JsonStreamTest)
#include "jsonstreamtest.moc"
