/*
 * Checks how JSON text becomes JSONValue and Mutation objects and how these become text again:
 * what reads, what fails and at which path, and what compares and hashes as equal. Text goes
 * through JsonCodec::parse and then a fromJson, and comes back through toJson. The helpers at the
 * top turn a DecodeError into its path, so that a table row can state the expected failure as
 * plain text. A slot whose name ends in _data fills the table for the slot of the same name, which
 * then runs once per row.
 */
#include "model/jsonvalue.h"

#include "model/environment.h"
#include "model/mutation.h"

#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compact text of a parsed document: the spacing of the source is gone, and QCOMPARE can print
// both sides when they differ.
QString dumped(const Json& json)
{
    return QString::fromStdString(json.dump());
}

// Gives nullopt when the text reads. A failure at the root gives an empty path instead, which is a
// different answer from nullopt. Parsing and conversion are both inside the try, so a DecodeError
// from either is reported, while any other exception passes through.
std::optional<QString> failurePath(const QByteArray& text)
{
    try {
        JSONValue::fromJson(JsonCodec::parse(text));
        return std::nullopt;
    } catch (const DecodeError& error) {
        return error.path();
    }
}

// Nothing is caught here, so use it only for text that must read.
JSONValue read(const QByteArray& text)
{
    return JSONValue::fromJson(JsonCodec::parse(text));
}

QByteArray write(const JSONValue& value)
{
    return JsonCodec::serialize(value.toJson());
}

// The counterpart of failurePath for a whole mutation, where a path starts at one of its keys,
// such as patch.durationMin.
std::optional<QString> mutationFailurePath(const QByteArray& text)
{
    try {
        Mutation::fromJson(JsonCodec::parse(text));
        return std::nullopt;
    } catch (const DecodeError& error) {
        return error.path();
    }
}

} // namespace

class JSONValueTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Environment::Pin> m_pin;

private Q_SLOTS:
    // QTest runs this once before the first test. The pin is kept in a member, not in a local, so
    // that it outlives this method and covers the tests that follow. The instant is 10:00 UTC,
    // which is 12:00 in Paris in June.
    void initTestCase()
    {
        m_pin = std::make_unique<Environment::Pin>(
            QDateTime(QDate(2024, 6, 12), QTime(10, 0), Qt::UTC), QTimeZone("Europe/Paris"));
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<JSONValue>("expected");

        QTest::newRow("null") << QByteArray("null") << JSONValue();
        QTest::newRow("true") << QByteArray("true") << JSONValue(true);
        QTest::newRow("false") << QByteArray("false") << JSONValue(false);
        QTest::newRow("zero") << QByteArray("0") << JSONValue(0);
        QTest::newRow("negative") << QByteArray("-12") << JSONValue(-12);
        // Both ends of the signed 64-bit range still read; the values one step further out are in
        // unreadableNumbersFailAtAnyDepth.
        QTest::newRow("int64 max") << QByteArray("9223372036854775807")
                                   << JSONValue(std::numeric_limits<qint64>::max());
        QTest::newRow("int64 min") << QByteArray("-9223372036854775808")
                                   << JSONValue(std::numeric_limits<qint64>::min());
        QTest::newRow("string") << QByteArray("\"1\"") << JSONValue(u"1"_s);
        QTest::newRow("empty string") << QByteArray("\"\"") << JSONValue(QString());
        // The raw literal leaves the backslashes to the JSON parser. The last two escapes are a
        // surrogate pair that must join into one character: 0x10000 + 0x3D * 0x400 + 0x200 =
        // 0x1F600.
        QTest::newRow("unicode escapes") << QByteArray(R"("caf\u00e9 \ud83d\ude00")") << JSONValue(u"café 😀"_s);
        QTest::newRow("mixed array") << QByteArray(R"([1, true, "1", null])")
                                     << JSONValue(JSONArray{1, true, u"1"_s, nullptr});
        QTest::newRow("object with a null member")
            << QByteArray(R"({"remindAt": null})") << JSONValue(JSONObject{{u"remindAt"_s, nullptr}});
        QTest::newRow("empty object") << QByteArray("{}") << JSONValue(JSONObject());
        QTest::newRow("empty array") << QByteArray("[]") << JSONValue(JSONArray());
        QTest::newRow("nested") << QByteArray(R"({"repeat": {"freq": "weekly", "weekdays": [2, 5]}})")
                                << JSONValue(JSONObject{{u"repeat"_s,
                                       JSONObject{{u"freq"_s, u"weekly"_s}, {u"weekdays"_s, JSONArray{2, 5}}}}});
    }
    // The type is compared apart from the value, so the check does not rest on operator== alone.
    // For the way back both texts are parsed again, which keeps spacing and the style of escapes
    // out of the comparison.
    void reads()
    {
        QFETCH(QByteArray, text);
        QFETCH(JSONValue, expected);
        const JSONValue value = read(text);
        QCOMPARE(value, expected);
        QCOMPARE(value.type(), expected.type());
        // Writing gives the same JSON back, a null member included.
        QCOMPARE(dumped(JsonCodec::parse(write(value))), dumped(JsonCodec::parse(text)));
    }

    // Numbers must be integers that fit in a qint64; the rest are refused, not rounded or clamped.
    // The expected path is empty when the number is the whole document.
    void unreadableNumbersFailAtAnyDepth_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("path");

        QTest::newRow("fraction") << QByteArray("2.5") << QString();
        // 2.0 and 1e3 are whole in value, but their written form makes them floating point, and
        // that is enough to refuse them.
        QTest::newRow("zero fraction") << QByteArray("2.0") << QString();
        QTest::newRow("exponent") << QByteArray("1e3") << QString();
        // 2^63 fits in an unsigned 64-bit integer, so a check for "is an integer" alone would let
        // it and the next row through.
        QTest::newRow("int64 max + 1") << QByteArray("9223372036854775808") << QString();
        QTest::newRow("uint64 max") << QByteArray("18446744073709551615") << QString();
        QTest::newRow("below int64 min") << QByteArray("-9223372036854775809") << QString();
        // Larger than any finite double (about 1.8e308), yet it has to surface as a DecodeError
        // like the other rows.
        QTest::newRow("beyond a double") << QByteArray("1e400") << QString();
        QTest::newRow("in an array") << QByteArray("[1, 2.5]") << u"[1]"_s;
        QTest::newRow("in an object") << QByteArray(R"({"a": 1, "b": 2.5})") << u"b"_s;
        // Indexes count from zero: member a, its element 0, member b, and there element 2, which
        // is the -0.5.
        QTest::newRow("deep") << QByteArray(R"({"a": [{"b": [0, 0, -0.5]}]})") << u"a[0].b[2]"_s;
    }
    void unreadableNumbersFailAtAnyDepth()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, path);
        // nullopt differs from every path, the empty one included, so a row whose text reads by
        // mistake fails here.
        QCOMPARE(failurePath(text), path);
    }

    // The nine values are picked to be easily confused, such as 1, true and "1", or null, 0, false
    // and "". All 81 ordered pairs are compared, and the diagonal checks that each value equals
    // itself.
    void differentCasesAreNeverEqual()
    {
        const JSONArray values = read(R"([1, true, "1", null, {}, [], 0, false, ""])").toArray();
        QCOMPARE(values.size(), 9);
        for (qsizetype i = 0; i < values.size(); ++i) {
            for (qsizetype j = 0; j < values.size(); ++j) {
                // Serves only as the failure message, to show which two values clashed.
                const QByteArray pair = write(values[i]) + " vs " + write(values[j]);
                QVERIFY2((values[i] == values[j]) == (i == j), pair.constData());
                if (i != j)
                    QVERIFY2(qHash(values[i]) != qHash(values[j]), pair.constData());
            }
        }
        // A member that is present with null is not the same as a missing member, in equality and
        // in the hash alike.
        QVERIFY(read(R"({"a": null})") != read("{}"));
        QVERIFY(qHash(read(R"({"a": null})")) != qHash(read("{}")));
    }

    void equalityAndHash_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");

        // Member order carries no meaning in an object, at any depth, while the order of elements
        // in an array does.
        QTest::newRow("members in opposite order") << QByteArray(R"({"title": "x", "important": true})")
                                                   << QByteArray(R"({"important": true, "title": "x"})") << true;
        QTest::newRow("nested objects in opposite order")
            << QByteArray(R"({"a": {"x": 1, "y": [null]}, "b": 2})")
            << QByteArray(R"({"b": 2, "a": {"y": [null], "x": 1}})") << true;
        QTest::newRow("arrays in another order") << QByteArray("[1, 2]") << QByteArray("[2, 1]") << false;
        QTest::newRow("array prefix") << QByteArray("[1, 2]") << QByteArray("[1, 2, 2]") << false;
        // Both objects have the same keys and the same set of values, so a hash that mixed keys
        // and values separately would give one result for the two.
        QTest::newRow("values swapped between keys")
            << QByteArray(R"({"a": 1, "b": 2})") << QByteArray(R"({"a": 2, "b": 1})") << false;
        QTest::newRow("key case") << QByteArray(R"({"a": 1})") << QByteArray(R"({"A": 1})") << false;
        QTest::newRow("null vs missing member")
            << QByteArray(R"({"a": 1, "b": null})") << QByteArray(R"({"a": 1})") << false;
        QTest::newRow("one array element vs its value") << QByteArray("[1]") << QByteArray("1") << false;
        QTest::newRow("text case") << QByteArray("\"Done\"") << QByteArray("\"done\"") << false;
    }
    // Unequal rows must also differ in hash. That is more than a hash container requires, but it
    // shows that the hash takes in what equality looks at. The second hash check repeats this with
    // a seed other than the default.
    void equalityAndHash()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        const JSONValue first = read(a);
        const JSONValue second = read(b);
        QCOMPARE(first == second, equal);
        QCOMPARE(qHash(first) == qHash(second), equal);
        QCOMPARE(qHash(first, 99) == qHash(second, 99), equal);
    }

    void builtValuesHaveTheirCase()
    {
        QCOMPARE(JSONValue(u"x"_s).type(), JSONValue::Type::String);
        // Integers and bool convert into each other implicitly in C++, so a constructor chosen
        // wrongly for an int, a qsizetype or an unsigned would show up here as another case.
        QCOMPARE(JSONValue(7).type(), JSONValue::Type::Int);
        QCOMPARE(JSONValue(qsizetype(7)).type(), JSONValue::Type::Int);
        QCOMPARE(JSONValue(7u).type(), JSONValue::Type::Int);
        QCOMPARE(JSONValue(false).type(), JSONValue::Type::Bool);
        QCOMPARE(JSONValue(nullptr).type(), JSONValue::Type::Null);
        QCOMPARE(JSONValue::null(), JSONValue());
        QCOMPARE(JSONValue(JSONObject()).type(), JSONValue::Type::Object);
        QCOMPARE(JSONValue(JSONArray()).type(), JSONValue::Type::Array);
        // Accessors of another case give the empty payload.
        QCOMPARE(JSONValue(1).toString(), QString());
        // Nothing is converted between cases: the text "1" is not parsed into a number, and below,
        // the number 1 does not count as true.
        QCOMPARE(JSONValue(u"1"_s).toInt(), 0);
        QCOMPARE(JSONValue(1).toBool(), false);
        QVERIFY(JSONValue(JSONArray{1}).toObject().isEmpty());
    }

    // The object grows to two members after the value was built from it; the value must still have
    // one.
    void copiesAreIndependent()
    {
        JSONObject patch{{u"title"_s, u"a"_s}};
        const JSONValue value(patch);
        patch.insert(u"notes"_s, u"b"_s);
        QCOMPARE(value.toObject().size(), 1);
    }

    // A null failure marks a row that must read; otherwise it is the path expected from the
    // DecodeError.
    void mutationReads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("failure");

        QTest::newRow("delete with empty patch")
            << QByteArray(R"({"entity": "task", "id": "t-1", "op": "delete", "patch": {}})") << QString();
        // The op has to be text but is not held to a fixed list, so an unfamiliar one reads and is
        // written back unchanged.
        QTest::newRow("op outside the usual two")
            << QByteArray(R"({"entity": "label", "id": "t-1", "op": "archive", "patch": {}})") << QString();
        // The fraction does no harm here because its key is not one that a mutation reads; inside
        // the patch it would fail.
        QTest::newRow("unknown keys") << QByteArray(
            R"({"entity": "task", "id": "t-1", "op": "upsert", "patch": {}, "at": 3.5})")
                                      << QString();
        // The patch is required and must be an object: missing, null and an array all fail at the
        // same path.
        QTest::newRow("no patch") << QByteArray(R"({"entity": "task", "id": "t-1", "op": "delete"})") << u"patch"_s;
        QTest::newRow("null patch") << QByteArray(R"({"entity": "task", "id": "t-1", "op": "delete", "patch": null})")
                                    << u"patch"_s;
        QTest::newRow("patch is an array")
            << QByteArray(R"({"entity": "task", "id": "t-1", "op": "delete", "patch": []})") << u"patch"_s;
        QTest::newRow("fraction in patch")
            << QByteArray(R"({"entity": "task", "id": "t-1", "op": "upsert", "patch": {"durationMin": 2.5}})")
            << u"patch.durationMin"_s;
        // The path of the inner value is appended to the key of the patch; index 1 is the 2.5.
        QTest::newRow("fraction deep in patch") << QByteArray(
            R"({"entity": "task", "id": "t-1", "op": "upsert", "patch": {"repeat": {"weekdays": [2, 2.5]}}})")
                                                << u"patch.repeat.weekdays[1]"_s;
        QTest::newRow("no id") << QByteArray(R"({"entity": "task", "op": "delete", "patch": {}})") << u"id"_s;
        QTest::newRow("null op") << QByteArray(R"({"entity": "task", "id": "t-1", "op": null, "patch": {}})")
                                 << u"op"_s;
        QTest::newRow("entity is a number")
            << QByteArray(R"({"entity": 1, "id": "t-1", "op": "delete", "patch": {}})") << u"entity"_s;
        QTest::newRow("not an object") << QByteArray(R"(["task", "t-1", "delete", {}])") << QString(u""_s);
    }
    void mutationReads()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, failure);
        const auto path = mutationFailurePath(text);
        // Tested with isNull, not isEmpty, because an empty path is a real expectation: the
        // document itself is at fault.
        if (failure.isNull()) {
            QCOMPARE(path, std::nullopt);
            const Mutation mutation = Mutation::fromJson(JsonCodec::parse(text));
            // Written back: the four keys, nothing else.
            Json expected = JsonCodec::parse(text);
            // Rows without this key are unaffected, since erasing an absent key does nothing.
            expected.erase("at");
            QCOMPARE(dumped(mutation.toJson()), dumped(expected));
        } else {
            QCOMPARE(path, failure);
        }
    }

    void mutationKeepsNullsAndCasesOfItsPatch()
    {
        const QByteArray text = R"({"entity": "task", "id": "t-1", "op": "upsert",
            "patch": {"remindAt": null, "important": true, "durationMin": 1, "title": "1", "repeat": {"freq": "daily"}}})";
        const Mutation mutation = Mutation::fromJson(JsonCodec::parse(text));
        QCOMPARE(mutation.entity, u"task"_s);
        QCOMPARE(mutation.op, u"upsert"_s);
        QCOMPARE(mutation.patch.size(), 5);
        // Presence is checked on its own because a default JSONValue is null too, so the type
        // check below might not reveal a lost key.
        QVERIFY(mutation.patch.contains(u"remindAt"_s));
        QCOMPARE(mutation.patch.value(u"remindAt"_s).type(), JSONValue::Type::Null);
        QCOMPARE(mutation.patch.value(u"important"_s), JSONValue(true));
        QCOMPARE(mutation.patch.value(u"durationMin"_s), JSONValue(1));
        QCOMPARE(mutation.patch.value(u"title"_s), JSONValue(u"1"_s));
        QCOMPARE(dumped(JsonCodec::parse(JsonCodec::serialize(mutation.toJson()))), dumped(JsonCodec::parse(text)));
        // Goes straight from Json to Mutation, without text in between.
        QCOMPARE(Mutation::fromJson(mutation.toJson()), mutation);
    }

    void mutationEqualityAndHash_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");

        // Each row below sets this base against a text that differs in one respect, so a failing
        // row points at the part that equality or the hash misses.
        const QByteArray base = R"({"entity": "task", "id": "t-1", "op": "upsert", "patch": {"a": 1, "b": null}})";
        QTest::newRow("patch in another order")
            << base << QByteArray(R"({"patch": {"b": null, "a": 1}, "op": "upsert", "id": "t-1", "entity": "task"})")
            << true;
        QTest::newRow("entity")
            << base << QByteArray(R"({"entity": "comment", "id": "t-1", "op": "upsert", "patch": {"a": 1, "b": null}})")
            << false;
        QTest::newRow("id") << base
                            << QByteArray(
                                   R"({"entity": "task", "id": "t-2", "op": "upsert", "patch": {"a": 1, "b": null}})")
                            << false;
        QTest::newRow("op") << base
                            << QByteArray(
                                   R"({"entity": "task", "id": "t-1", "op": "delete", "patch": {"a": 1, "b": null}})")
                            << false;
        QTest::newRow("null member dropped")
            << base << QByteArray(R"({"entity": "task", "id": "t-1", "op": "upsert", "patch": {"a": 1}})") << false;
        QTest::newRow("int vs bool")
            << base << QByteArray(R"({"entity": "task", "id": "t-1", "op": "upsert", "patch": {"a": true, "b": null}})")
            << false;
    }
    void mutationEqualityAndHash()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        const Mutation first = Mutation::fromJson(JsonCodec::parse(a));
        const Mutation second = Mutation::fromJson(JsonCodec::parse(b));
        QCOMPARE(first == second, equal);
        QCOMPARE(qHash(first) == qHash(second), equal);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include has to follow because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(JSONValueTest)
#include "jsonvaluetest.moc"
