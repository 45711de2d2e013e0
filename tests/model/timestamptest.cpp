// test-labels: unit
#include "model/timestamp.h"

#include "model/isodates.h"
#include "model/taskitem.h"
#include "model/taskorder.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Brings an ordering down to -1, 0 or 1, so that it can be compared with the result of
// codePointSign.
int sign(std::strong_ordering order)
{
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Builds a three-way result from a less-than alone by asking in both directions. When neither text
// comes first the answer is 0.
int codePointSign(const QString& a, const QString& b)
{
    return codePointLess(a, b) ? -1 : (codePointLess(b, a) ? 1 : 0);
}

// Texts of every shape: packed forms side by side with kept ones that share their seconds.
QStringList mixedTexts()
{
    // The last characters of two entries tell code point order from UTF-16 order. U+1F600 is
    // stored as a surrogate pair beginning with 0xD83D, which is below 0xFF3A as a code unit, yet
    // as a code point it is above. A plain comparison of QChar values would put that pair the
    // wrong way round.
    return {u""_s, u"2024-03-05T09:00:00Z"_s, u"2024-03-05T09:00:00.000Z"_s, u"2024-03-05T09:00:00.5Z"_s,
        u"2024-03-05T09:00:00.50Z"_s, u"2024-03-05T09:00:00.05Z"_s, u"2024-03-05T09:00:00.999Z"_s,
        u"2024-03-05T09:00:00+01:00"_s, u"2024-03-05T09:00:00-01:00"_s, u"2024-03-05T09:00:00.000+05:45"_s,
        u"2024-03-05T09:00:00.000-00:00"_s, u"2024-03-05T09:00:00.123456Z"_s, u"2024-03-05T09:00:00"_s,
        u"2024-03-05T09:00:01Z"_s, u"2024-03-05T08:59:59.999Z"_s, u"2024-03-05t09:00:00z"_s, u"2024-03-05"_s,
        u"2024-03-04"_s, u"2024-03-06"_s, u"2024-03-05T00:00:00Z"_s, u"2024-03-4"_s, u"2024-03-05 "_s,
        u"2024-03-05T09:00:00Zé"_s, u"2024-03-05T09:00:00\U0001F600"_s, u"2024-03-05T09:00:00\uFF3A"_s,
        u"1999-12-31T23:59:59Z"_s, u"garbage"_s};
}

} // namespace

class TimestampTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textComesBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        // What isPacked() must answer for the row. The text has to come back unchanged for both
        // answers, so a shape that cannot be packed without loss belongs under false.
        QTest::addColumn<bool>("packed");
        QTest::newRow("milliseconds Z") << u"2024-03-05T09:00:00.000Z"_s << true;
        QTest::newRow("no fraction") << u"2024-03-05T09:00:00Z"_s << true;
        QTest::newRow("one digit") << u"2024-03-05T09:00:00.5Z"_s << true;
        QTest::newRow("two digits") << u"2024-03-05T09:00:00.50Z"_s << true;
        QTest::newRow("leading zeros") << u"2024-03-05T09:00:00.007Z"_s << true;
        QTest::newRow("positive offset") << u"2024-03-05T09:00:00+01:00"_s << true;
        QTest::newRow("negative offset with fraction") << u"2024-03-05T09:00:00.250-05:30"_s << true;
        QTest::newRow("quarter-hour offset") << u"2024-03-05T09:00:00+05:45"_s << true;
        QTest::newRow("widest offsets") << u"2024-03-05T23:59:59.999-23:45"_s << true;
        QTest::newRow("plus zero") << u"2024-03-05T09:00:00+00:00"_s << true;
        QTest::newRow("first year") << u"0000-01-01T00:00:00Z"_s << true;
        QTest::newRow("last year") << u"9999-12-31T23:59:59.999+14:00"_s << true;
        // Only the range of each field counts here, not the calendar: 30 February packs, while
        // month 13 and day 00 below do not.
        QTest::newRow("day that does not exist") << u"2024-02-30T10:00:00Z"_s << true;
        // Plus zero packs and minus zero does not. Both are an offset of 0 minutes, so a packed
        // number of minutes alone could not tell which sign to write back.
        QTest::newRow("minus zero") << u"2024-03-05T09:00:00-00:00"_s << false;
        // Seven minutes is no multiple of 15, unlike the 45 in the packed row +05:45.
        QTest::newRow("offset off the quarter") << u"2024-03-05T09:00:00+05:07"_s << false;
        QTest::newRow("offset hour 24") << u"2024-03-05T09:00:00+24:00"_s << false;
        QTest::newRow("offset without colon") << u"2024-03-05T09:00:00+0100"_s << false;
        QTest::newRow("offset hours only") << u"2024-03-05T09:00:00+01"_s << false;
        QTest::newRow("microseconds") << u"2024-03-05T09:00:00.123456Z"_s << false;
        QTest::newRow("dot without digits") << u"2024-03-05T09:00:00.Z"_s << false;
        QTest::newRow("leap second") << u"2016-12-31T23:59:60Z"_s << false;
        QTest::newRow("month 13") << u"2024-13-05T09:00:00Z"_s << false;
        QTest::newRow("hour 24") << u"2024-03-05T24:00:00Z"_s << false;
        QTest::newRow("lower case") << u"2024-03-05t09:00:00z"_s << false;
        QTest::newRow("space for T") << u"2024-03-05 09:00:00Z"_s << false;
        QTest::newRow("no zone") << u"2024-03-05T09:00:00"_s << false;
        QTest::newRow("no seconds") << u"2024-03-05T09:00Z"_s << false;
        QTest::newRow("day only") << u"2024-03-05"_s << true;
        QTest::newRow("first day") << u"0000-01-01"_s << true;
        QTest::newRow("day that does not exist, alone") << u"2024-02-30"_s << true;
        QTest::newRow("day 00") << u"2024-03-00"_s << false;
        QTest::newRow("day in month 13") << u"2024-13-05"_s << false;
        QTest::newRow("day with one-digit month") << u"2024-3-05"_s << false;
        QTest::newRow("day with slashes") << u"2024/03/05"_s << false;
        QTest::newRow("day and a space") << u"2024-03-05 "_s << false;
        QTest::newRow("day and hour") << u"2024-03-05T09"_s << false;
        QTest::newRow("five-digit year") << u"12024-03-05T09:00:00Z"_s << false;
        QTest::newRow("trailing space") << u"2024-03-05T09:00:00Z "_s << false;
        // These are full-width digits, which QChar::isDigit accepts although they are not ASCII.
        // Packing them would bring back different characters.
        QTest::newRow("wide digits") << u"２０２４-03-05T09:00:00Z"_s << false;
        QTest::newRow("accent after the zone") << u"2024-03-05T09:00:00Zé"_s << false;
        QTest::newRow("emoji") << u"\U0001F600"_s << false;
        QTest::newRow("garbage") << u"tomorrow-ish"_s << false;
    }
    void textComesBackExactly()
    {
        QFETCH(QString, text);
        QFETCH(bool, packed);
        const QByteArray utf8 = text.toUtf8();
        const Timestamp fromText(text);
        // The view borrows the bytes of utf8, so that array has to outlive the call.
        const Timestamp fromUtf8 = Timestamp::fromUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
        // Both ways of construction go through the same checks, since neither the packing nor the
        // text may depend on the encoding the text arrived in.
        for (const Timestamp& stamp : {fromText, fromUtf8}) {
            QCOMPARE(stamp.isPacked(), packed);
            QCOMPARE(stamp.toString(), text);
            QCOMPARE(QString(stamp), text);
            QCOMPARE(Timestamp::Chars(stamp).view(), QStringView(text));
            QCOMPARE(stamp.toStdString(), utf8.toStdString());
            QVERIFY(stamp == text);
            // Compared with the parser's own answer for the whole text, so the rows that are no
            // date at all are covered too.
            QCOMPARE(stamp.instant(), parseISODate(text));
            Json object = Json::object();
            JsonCodec::put(object, "at", stamp);
            // Comparing the dumps checks the key, the string type and the exact text together. A
            // date normalised on the way out, such as .5 written as .500, would fail.
            QCOMPARE(object.dump(), Json({{"at", utf8.toStdString()}}).dump());
        }
        QVERIFY(fromText == fromUtf8);
        // Hashes can only be compared under the same seed, hence the 5 on both sides.
        QCOMPARE(qHash(fromText, 5), qHash(fromUtf8, 5));

        // Copies hold their own text: it outlives the original and survives being assigned over.
        auto original = std::make_unique<Timestamp>(text);
        Timestamp copy = *original;
        // Starts with a different, valid text, so for the rows that do not pack the assignment
        // also has to switch from one form to the other.
        Timestamp assigned(u"2000-01-01T00:00:00Z"_s);
        assigned = *original;
        // The move comes after the copy and the assignment, because the original's value can't be
        // relied on once it has been moved from.
        Timestamp moved = std::move(*original);
        original.reset();
        // Going through a reference keeps compilers from warning about a self-assignment. An
        // operator that released its old text before copying would lose it here.
        const Timestamp& self = assigned;
        assigned = self;
        QCOMPARE(copy.toString(), text);
        QCOMPARE(assigned.toString(), text);
        QCOMPARE(moved.toString(), text);

        const OptionalTimestamp optional(text);
        QVERIFY(optional.has_value());
        QCOMPARE(*optional, text);
        QCOMPARE(optional.instant(), parseISODate(text));
        QCOMPARE(parseISODate(optional), parseISODate(text));
        QVERIFY(optional == OptionalTimestamp::fromUtf8(std::string_view(utf8.constData(), size_t(utf8.size()))));
    }

    // Equal exactly when the texts are, ordered as their code points, hashed alike when equal.
    void orderAndEqualityFollowTheText()
    {
        const QStringList texts = mixedTexts();
        for (const QString& a : texts) {
            for (const QString& b : texts) {
                const Timestamp x(a);
                const Timestamp y(b);
                // Order follows the text, not the moment: .50Z comes before .5Z because '0' is
                // below 'Z', although both name the same instant. Both loops cover the whole list,
                // so each pair is checked in both directions.
                QVERIFY2(sign(x <=> y) == codePointSign(a, b), qPrintable(a + u" vs "_s + b));
                QCOMPARE(x == y, a == b);
                if (a == b)
                    QCOMPARE(qHash(x, 11), qHash(y, 11));
                const OptionalTimestamp p(a);
                const OptionalTimestamp q(b);
                QCOMPARE(sign(p <=> q), codePointSign(a, b));
                QCOMPARE(p == q, a == b);
            }
        }
    }

    // A required timestamp has no absence: no text and the empty text are one. An optional one
    // keeps absent and empty apart, as the optional texts do.
    void emptyAndAbsent()
    {
        QVERIFY(Timestamp() == Timestamp(u""_s));
        QVERIFY(Timestamp().isEmpty() && Timestamp(QString()).isEmpty());
        QVERIFY(Timestamp() == QString());
        QVERIFY(!(Timestamp() == u"x"_s));
        QCOMPARE(Timestamp().toStdString(), std::string());

        const OptionalTimestamp absent;
        const OptionalTimestamp empty(u""_s);
        // Braces are needed: with parentheses this line would declare a function instead of a
        // variable.
        const OptionalTimestamp nullText{QString()};
        QVERIFY(!absent && empty && nullText);
        QVERIFY(empty == nullText && !(absent == empty));
        QVERIFY(absent == std::nullopt && !(empty == std::nullopt));
        QVERIFY(empty == std::optional<QString>(u""_s) && !(absent == std::optional<QString>(u""_s)));
        // Unequal values may share a hash in general; this asks that these two differ under this
        // seed, so that absence takes part in the hash.
        QVERIFY(qHash(absent, 3) != qHash(empty, 3));
        // Absent sorts before empty, and empty before any other text, as std::optional puts
        // nullopt first.
        QVERIFY(absent < empty && empty < OptionalTimestamp(u"2024-01-01T00:00:00Z"_s));
        // Only absence brings in the fallback. The empty text is a value and is returned as it is.
        QCOMPARE(absent.value_or(u"none"_s), u"none"_s);
        QCOMPARE(empty.value_or(u"none"_s), u""_s);
        OptionalTimestamp reset(u"2024-01-01T00:00:00Z"_s);
        reset.reset();
        QVERIFY(!reset);
        QCOMPARE(std::optional<QString>(reset), std::nullopt);
    }

    void recordStaysSmall()
    {
        // Both sizes are the same, so absence has to be expressed within the 8 bytes. Another
        // member or a separate flag would fail here.
        QCOMPARE(sizeof(Timestamp), size_t(8));
        QCOMPARE(sizeof(OptionalTimestamp), size_t(8));
    }
};

QTEST_GUILESS_MAIN(TimestampTest)
#include "timestamptest.moc"
