/*
 * Checks that the compact field types keep what a plain QString or std::optional keeps, through
 * copies, moves, hashing, JSON and the Qt property system. A test that needs rows has a _data slot
 * that lists inputs with the expected answers, and the slot of the same name runs once per row.
 * The first half works on single values; the tests at task level change one fixture document, read
 * it with the tree decoder and the streaming decoder, and compare what comes back as JSON and as
 * properties. Where storage may be shared, the rows hold functions that build the value, so that
 * each run starts from a block of its own.
 */
#include "model/optionaltext.h"
#include "model/packedoptional.h"
#include "model/packedtext.h"
#include "model/sharedtext.h"
#include "model/slimtext.h"
#include "model/syncpage.h"
#include "model/taskitem.h"
#include "store/snapshot.h"
#include "testlib/fixtures.h"

#include <QMetaProperty>
#include <QTest>
#include <array>
#include <functional>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Fixtures::fixture;

// A way to make a text field, and what it must read as afterwards.
using MakeText = std::function<OptionalText()>;
// A way to make the QString a slim text is made from.
using MakeSource = std::function<QString()>;

// Reads a property through the meta-object, the route QML takes, so the result has the type QML
// sees and not the field's storage type. A name that is no property gives an invalid variant, the
// same answer as an absent field, so keys must be spelt as the property is.
QVariant gadgetProperty(const TaskItem& task, const QByteArray& name)
{
    const QMetaObject& meta = TaskItem::staticMetaObject;
    return meta.property(meta.indexOfProperty(name.constData())).readOnGadget(&task);
}

// The task in `document` as the document decoder reads it, then as a sync page's streaming reader
// does; none when the two disagree.
std::optional<std::array<TaskItem, 2>> readBothWays(const Json& document)
{
    // The tree reader's task is the reference that the streamed one is held against.
    const TaskItem fromTree = TaskItem::fromJson(document);
    // The outer braces become a JSON object because each element is a pair that starts with a
    // string. The lists are built with Json::array so that they stay arrays whatever they contain.
    const Json page = {{"tasks", Json::array({document})}, {"comments", Json::array()}, {"users", Json::array()},
        {"cursor", 1}, {"hasMore", false}};
    // Going through serialized bytes makes the second reader start from text and not from the tree
    // the first one used.
    const SyncPage streamed = SyncPage::decode(JsonCodec::serialize(page));
    // The size is tested first, so tasks[0] is read only when it exists.
    if (streamed.tasks.size() != 1 || !(streamed.tasks[0] == fromTree))
        return std::nullopt;
    // Both tasks are returned although they compare equal, so that callers can also check what
    // each one writes and shows.
    return std::array<TaskItem, 2>{fromTree, streamed.tasks[0]};
}

} // namespace

// Test columns travel through QVariant, so the two function types are declared as meta-types. The
// macro has to stand at global scope, which is why it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(MakeText)
Q_DECLARE_METATYPE(MakeSource)

class CompactOptionalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The null string is how absence is kept: a present text must never be one, however it came.
    void textKeepsAbsentAndEmptyApart_data()
    {
        // The order of the columns is the order of the << values in each row. In absent rows the
        // text is a null string, and the test then also proves that an absent value does not equal
        // it.
        QTest::addColumn<MakeText>("make");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << MakeText([] { return OptionalText(); }) << false << QString();
        QTest::newRow("nullopt") << MakeText([] { return OptionalText(std::nullopt); }) << false << QString();
        // An empty optional and an optional that holds a null string differ only in the wrapper.
        // The first must be absent, the second, a few rows down, present.
        QTest::newRow("empty optional") << MakeText([] { return OptionalText(std::optional<QString>()); }) << false
                                        << QString();
        // A null QString given as a value counts as present and empty. The expected text may be
        // written as QString() because Qt compares null and empty strings as equal.
        QTest::newRow("null string") << MakeText([] { return OptionalText(QString()); }) << true << QString();
        QTest::newRow("optional of a null string")
            << MakeText([] { return OptionalText(std::optional<QString>(QString())); }) << true << QString();
        QTest::newRow("empty string") << MakeText([] { return OptionalText(u""_s); }) << true << QString();
        QTest::newRow("text") << MakeText([] { return OptionalText(u"2024-06-12"_s); }) << true << u"2024-06-12"_s;
        // Assignment over a value that is already there has to turn a null string into a present,
        // empty text just as construction does.
        QTest::newRow("assigned null string") << MakeText([] {
            OptionalText text = u"x"_s;
            text = QString();
            return text;
        }) << true << QString();
        // This reset belongs to the optional text and must leave it absent, in contrast to the
        // assigned null string above.
        QTest::newRow("reset") << MakeText([] {
            OptionalText text = u"x"_s;
            text.reset();
            return text;
        }) << false << QString();
        // Copying and moving an empty text must carry over its presence; falling back to a null
        // string on the way would make it absent.
        QTest::newRow("copy of an empty text") << MakeText([] {
            const OptionalText text = QString();
            OptionalText copy = text;
            return copy;
        }) << true << QString();
        QTest::newRow("moved empty text") << MakeText([] {
            OptionalText text = QString();
            return OptionalText(std::move(text));
        }) << true << QString();
        // The copy is read after its source is destroyed, so it must hold the characters by
        // itself.
        QTest::newRow("copy outliving its original") << MakeText([] {
            auto original = std::make_unique<OptionalText>(u"2024-06-12"_s);
            OptionalText copy = *original;
            // This is the unique_ptr's reset: it destroys the whole original and does not merely
            // clear its text.
            original.reset();
            return copy;
        }) << true << u"2024-06-12"_s;
    }
    void textKeepsAbsentAndEmptyApart()
    {
        QFETCH(MakeText, make);
        QFETCH(bool, present);
        QFETCH(QString, text);
        // The row's function runs here, so the value is built anew inside the test and not when
        // the table is filled.
        const OptionalText value = make();
        // A plain optional built from the row is the model that the comparisons below are measured
        // against.
        const std::optional<QString> expected = present ? std::optional(text) : std::nullopt;

        QCOMPARE(value.has_value(), present);
        QCOMPARE(bool(value), present);
        QVERIFY(value == expected);
        QCOMPARE(std::optional<QString>(value), expected);
        QCOMPARE(value == std::nullopt, !present);
        // For absent rows this compares with a null string and expects false; a comparison by
        // characters alone would wrongly say true.
        QCOMPARE(value == text, present);
        // A present empty text must win over the fallback: the answer is an empty string, not
        // "none".
        QCOMPARE(value.value_or(u"none"_s), present ? text : u"none"_s);
        if (present)
            QCOMPARE(value.value(), text);
        else
            QVERIFY_THROWS_EXCEPTION(std::bad_optional_access, value.value());

        // Absence becomes an invalid variant, while an empty text becomes a valid variant holding
        // an empty string.
        const QVariant variant = RecordSupport::toVariant(value);
        QCOMPARE(variant.isValid(), present);
        if (present)
            QCOMPARE(variant.toString(), text);

        Json object = Json::object();
        // put leaves the key out for an absent text and writes "" for an empty one, so a reader
        // can tell the two apart.
        JsonCodec::put(object, "day", value);
        QCOMPARE(object.contains("day"), present);
        // The guard matters: the non-const object["day"] would insert a null for a missing key,
        // and get<std::string> would then throw.
        if (present)
            QCOMPARE(JsonCodec::toQString(object["day"].get<std::string>()), text);
    }

    void absentAndEmptyTextsDifferInEqualityAndHash()
    {
        const OptionalText absent;
        const OptionalText empty = u""_s;
        const OptionalText nullText = QString();
        QVERIFY(!(absent == empty));
        QVERIFY(!(empty == std::optional<QString>()));
        // The right side is a present optional around a null string, so it equals an empty text
        // and not an absent one.
        QVERIFY(!(absent == std::optional<QString>(QString())));
        QVERIFY(!(absent == QString()));
        QVERIFY(empty == nullText);
        // Equal values must hash alike under the same seed, or a hash lookup with one would miss
        // an entry stored under the other.
        QCOMPARE(qHash(empty, 7), qHash(nullText, 7));
        // Different hashes are asked only of these chosen values; a hash may still collide for
        // others, so callers have to confirm a match with ==.
        QVERIFY(qHash(absent, 7) != qHash(empty, 7));
        QVERIFY(qHash(OptionalText(u"a"_s), 7) != qHash(OptionalText(u"b"_s), 7));

        // Absent first, then by text, as the plain optional orders.
        QVERIFY(absent < empty && empty < OptionalText(u"a"_s) && OptionalText(u"a"_s) < OptionalText(u"b"_s));
        // Equal values are not less than each other, which sorting relies on, and > agrees with <
        // for swapped operands.
        QVERIFY(!(absent < OptionalText()) && !(empty < nullText) && OptionalText(u"b"_s) > absent);
    }

    void compactTypesTakeNoExtraWord()
    {
        // The four text types must each fit in one pointer, so length, characters and any mark of
        // absence are kept within that word or behind it.
        QCOMPARE(sizeof(OptionalText), sizeof(void*));
        QCOMPARE(sizeof(SharedText), sizeof(void*));
        QCOMPARE(sizeof(PackedText), sizeof(void*));
        QCOMPARE(sizeof(SlimText), sizeof(void*));
        // The size is 9 bytes: 8 for the number and 1 more. That works only with the alignment of
        // 1 checked below; aligned to 8 it would be padded to 16.
        QCOMPARE(sizeof(PackedOptional<qint64>), sizeof(qint64) + 1);
        // One byte has to hold both the enum value and the absent state, so one byte value must be
        // left over for absence.
        QCOMPARE(sizeof(PackedOptional<Area>), size_t(1));
        // With alignment 1 the number may sit at any address, so it has to be copied out and not
        // reached through an ordinary qint64 pointer.
        QCOMPARE(alignof(PackedOptional<qint64>), size_t(1));
    }

    void sharedTextReadsAsItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << u""_s;
        QTest::newRow("id") << u"u-owner-1"_s;
        QTest::newRow("not ASCII") << u"Léa ✅"_s;
    }
    void sharedTextReadsAsItsText()
    {
        QFETCH(QString, text);
        // Held through a pointer so that the original can be destroyed in the middle of the test
        // while its copy lives on.
        auto original = std::make_unique<SharedText>(text);
        const SharedText copy = *original;
        // Copying shares the same node. This has to be asked before the original is destroyed.
        QVERIFY(copy.isSharedWith(*original));
        original.reset();

        // The conversion is read after the original is gone, which shows that the copy alone keeps
        // the text alive.
        const QString& read = copy;
        QCOMPARE(read, text);
        QCOMPARE(copy.isEmpty(), text.isEmpty());
        QVERIFY(copy == text && copy == SharedText(text) && copy == QStringView(text));
        QVERIFY(!(copy == SharedText(text + u'x')) && !(copy == text + u'x'));
        // The hash equals that of the plain QString for the same seed, so both kinds of text lead
        // to the same bucket.
        QCOMPARE(qHash(copy, 5), qHash(text, 5));
        Json object = Json::object();
        JsonCodec::put(object, "notes", copy);
        // The key is written even for a null or empty text, as "": unlike the optional text, this
        // type has no absent state to leave out.
        QCOMPARE(JsonCodec::toQString(object["notes"].get<std::string>()), text);

        // An optional text made from a pooled one is present, an empty one too.
        const OptionalText optional(copy);
        QVERIFY(optional.has_value());
        QCOMPARE(*optional, text);
        // Even when the pooled text came from a null QString, the optional must hand out a
        // non-null string, because null is its mark of absence.
        QVERIFY(!optional->isNull());
    }

    // A slim text keeps the QString's own block when the characters fill it exactly and copies any
    // other text into a block of its own; either way it reads back the same characters, and neither
    // the source nor a text read back from it can change it afterwards.
    void slimTextKeepsItsText_data()
    {
        // Each row builds its QString when the test runs, so the block has just the size and
        // owners described. The second column says whether the slim text is expected to take over
        // that block.
        QTest::addColumn<MakeSource>("make");
        QTest::addColumn<bool>("shared");
        QTest::newRow("exact-size block")
            << MakeSource([] { return QString::fromLatin1("7f1c2a9e-41d5-4c1e"); }) << true;
        // Each ASCII byte decodes to one UTF-16 unit, so 13 bytes fill 13 units and the block has
        // no room to spare.
        QTest::newRow("decoded ASCII") << MakeSource([] { return QString::fromUtf8("Call the bank"); }) << true;
        // Removing the 7 characters of "prefix:" leaves "t-42", 4 characters in a block made for
        // 11. Keeping that block would waste the rest, so a copy is expected.
        QTest::newRow("part of a larger text") << MakeSource([] {
            QString text = QString::fromLatin1("prefix:t-42");
            text.remove(0, 7);
            return text;
        }) << false;
        QTest::newRow("cut short") << MakeSource([] {
            QString text = QString::fromLatin1("t-42 and more");
            text.truncate(4);
            return text;
        }) << false;
        // Only 8 of the 64 reserved characters are used, so keeping the block would hold on to 56
        // unused ones.
        QTest::newRow("spare capacity") << MakeSource([] {
            QString text;
            text.reserve(64);
            text.append(u"Buy milk");
            return text;
        }) << false;
        QTest::newRow("empty") << MakeSource([] { return u""_s; }) << false;
        QTest::newRow("null") << MakeSource([] { return QString(); }) << false;
        // Constructing from a pointer and a length makes an allocated block of exactly 12 units.
        // The literal on its own would be static data, like the row further down.
        QTest::newRow("not ASCII") << MakeSource([] { return QString(u"Léa → café ✅"_s.constData(), 12); }) << true;
        // The 9 UTF-8 bytes decode to 5 units: two surrogate pairs and a space. A block sized by
        // bytes is therefore larger than the text, so this is copied where the ASCII row is
        // shared.
        QTest::newRow("surrogate pairs") << MakeSource([] {
            return QString::fromUtf8("\xf0\x9f\x98\x80 \xf0\x9d\x84\x9e");
        }) << false;
        // QStringLiteral points to constant data in the program and has no heap block to share, so
        // the characters must be copied.
        QTest::newRow("static data") << MakeSource([] { return QStringLiteral("Water the plants"); }) << false;
        QTest::newRow("long") << MakeSource([] { return QString(100000, u'x'); }) << true;
    }
    void slimTextKeepsItsText()
    {
        QFETCH(MakeSource, make);
        QFETCH(bool, shared);
        QString source = make();
        // Copied from the raw characters on purpose. A plain assignment would add another owner to
        // the source's block, and the writes below would then detach even if the slim text had
        // failed to register itself as one.
        const QString text = QString(source.constData(), source.size()); // a copy of its own
        auto original = std::make_unique<SlimText>(source);
        // Asked before the source is changed, since a write to a shared source gives it a new
        // block.
        QCOMPARE(original->isSharedWith(source), shared);

        // Changing the source in place must not reach the block the slim text holds.
        if (!source.isEmpty())
            source[0] = u'#';
        // Appending also covers the empty source, which has no first character to overwrite above.
        source.append(u'!');

        const SlimText copy = *original;
        QVERIFY(copy.isSharedWith(*original));
        SlimText moved = std::move(*original);
        // A moved-from slim text must be empty and still usable: it is queried here and destroyed
        // on the next line.
        QVERIFY(original->isEmpty());
        original.reset();

        // The copy and the moved value are now the only holders, and both must pass the same
        // checks. The cast gives both pointers one type, which the braced list needs to be
        // deduced.
        for (const SlimText* value : {&copy, const_cast<const SlimText*>(&moved)}) {
            // Not const, because it is changed below to show that the change stays on this side.
            QString read = *value;
            QCOMPARE(read, text);
            QCOMPARE(read.isEmpty(), text.isEmpty());
            QCOMPARE(value->isEmpty(), text.isEmpty());
            QCOMPARE(value->size(), text.size());
            QCOMPARE(value->view(), QStringView(text));
            if (!text.isEmpty()) {
                // Read without a copy, and ended by a zero as any QString's characters are.
                QVERIFY(value->isSharedWith(read));
                // The index equals the length, one past the last character, where C-style readers
                // expect the end mark.
                QCOMPARE(read.utf16()[read.size()], u'\0');
            }
            read.append(u'?'); // detaches: the slim text keeps its characters
            // The text is read a second time, after the append, to catch a write that reached the
            // shared block.
            QCOMPARE(value->toString(), text);

            QVERIFY(*value == text && *value == QStringView(text) && *value == SlimText(text));
            QVERIFY(!(*value == text + u'x') && !(*value == SlimText(text + u'x')));
            // A text one character shorter must not match, which catches a comparison that stops
            // at the shorter length. An empty text has nothing to chop, so it is let through
            // first.
            QVERIFY(text.isEmpty() || !(*value == text.chopped(1)));
            // A text sorts before any longer text it is a prefix of, and not before itself.
            QVERIFY(*value < SlimText(text + u'x') && !(*value < SlimText(text)));
            QCOMPARE(qHash(*value, 5), qHash(text, 5));
            // Both sums are wrapped in QString so that finished strings are compared, whatever
            // type the + operators give.
            QCOMPARE(QString(u"["_s + *value + u"]"_s), QString(u"["_s + text + u"]"_s));
            QString debugged;
            // The temporary QDebug ends with the statement, so all its output, including quotes
            // and spacing, is in the string before the comparison.
            QDebug(&debugged) << *value;
            QString expected;
            QDebug(&expected) << text;
            QCOMPARE(debugged, expected);
            Json object = Json::object();
            JsonCodec::put(object, "title", *value);
            QCOMPARE(JsonCodec::toQString(object["title"].get<std::string>()), text);
        }
    }

    // QML reads and writes a task's id and title as texts.
    void idAndTitleReachQmlAsTexts_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QString>("text");
        for (const QByteArray key : {QByteArray("id"), QByteArray("title")}) {
            // The key is part of the row name, which keeps the six rows apart in the test output.
            QTest::addRow("%s", key.constData()) << key << u"Pay the rent"_s;
            QTest::addRow("%s not ASCII", key.constData()) << key << u"Réserver 🍽"_s;
            QTest::addRow("%s empty", key.constData()) << key << u""_s;
        }
    }
    void idAndTitleReachQmlAsTexts()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, text);
        TaskItem task = TaskItem::fromJson(fixture(u"task-full.json"_s));
        const QMetaProperty property
            = TaskItem::staticMetaObject.property(TaskItem::staticMetaObject.indexOfProperty(key.constData()));
        QVERIFY(property.isWritable());
        // Read before the write below, so that it still shows the fixture's value.
        const QVariant before = gadgetProperty(task, key);
        // The property must hand out a QString; the storage type would reach QML as a value it
        // cannot use as text.
        QCOMPARE(before.metaType(), QMetaType::fromType<QString>());
        QCOMPARE(before.toString(),
            JsonCodec::toQString(fixture(u"task-full.json"_s)[key.toStdString()].get<std::string>()));

        // writeOnGadget takes a variant holding a QString and returns false when it cannot be set,
        // so the conversion into the field is tested too.
        QVERIFY(property.writeOnGadget(&task, text));
        // The new text is looked for in three places: the field itself, the property and the
        // written JSON.
        QCOMPARE(key == "id" ? task.id.toString() : task.title.toString(), text);
        QCOMPARE(gadgetProperty(task, key).toString(), text);
        QCOMPARE(JsonCodec::toQString(task.toJson()[key.toStdString()].get<std::string>()), text);
    }

    // A snapshot keeps ids and titles of every shape, and finds each task again under its id.
    void slimTextsSurviveTheSnapshot()
    {
        // Ids and titles are paired by index, so both arrays need the same length. The shapes
        // cover plain ASCII, accented letters, a character outside the 16-bit range, long texts
        // and an empty title.
        const QString ids[] = {u"t-1"_s, u"été-2"_s, QString(300, u'i'), QString::fromUtf8("\xf0\x9f\x98\x80")};
        const QString titles[] = {u""_s, u"Ünïcødé ✅ 😀"_s, QString(5000, u't'), u"Plain"_s};
        StoreSnapshot snapshot;
        for (size_t i = 0; i < std::size(ids); ++i) {
            TaskItem task = TaskItem::fromJson(fixture(u"task-full.json"_s));
            task.id = ids[i];
            task.title = titles[i];
            // The task is stored under its own id, and the lookups below rely on that.
            snapshot.tasks.insert(task.id, task);
        }
        const QByteArray bytes = snapshot.encoded();
        // The same bytes are read twice, once by the snapshot's own decoder and once through a
        // parsed JSON tree; both must give the snapshot that was written.
        for (const StoreSnapshot& read :
            {StoreSnapshot::decode(bytes), StoreSnapshot::fromJson(JsonCodec::parse(bytes))}) {
            QVERIFY(read == snapshot);
            QCOMPARE(read.tasks.size(), qsizetype(std::size(ids)));
            for (size_t i = 0; i < std::size(ids); ++i) {
                // Looked up by a text of its own, not the one the task holds.
                const TaskItem* task = read.tasks.task(QString(ids[i].constData(), ids[i].size()));
                QVERIFY(task);
                QCOMPARE(task->title.toString(), titles[i]);
                QVERIFY(read.tasks.keys().contains(ids[i]));
            }
            // Encoding again must give identical bytes, so the order of the tasks may not depend
            // on how the snapshot was built.
            QCOMPARE(read.encoded(), bytes);
        }
    }

    // Whether packed or kept, a text reads back exactly: a NUL or a character beyond ASCII must
    // never be lost or cut short by the packing.
    void packedTextKeepsItsText_data()
    {
        // The second column says whether the text is expected to be packed. Packing depends on the
        // characters and the length, and the rows stand on both sides of each limit.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("packed");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one character") << u"m"_s << true;
        QTest::newRow("ordering key") << u"a0V"_s << true;
        // Nine characters of 7 bits need 63 bits and fit in a 64-bit word. The ten of the next row
        // would need 70, so that text has to be kept another way.
        QTest::newRow("nine characters") << u"a00000012"_s << true;
        QTest::newRow("ten characters") << u"a000000012"_s << false;
        // 0x7f is the highest value 7 bits can hold, so this row checks the upper end of the
        // packed range.
        QTest::newRow("last ASCII character") << u"~\x7f"_s << true;
        QTest::newRow("not ASCII") << u"aé"_s << false;
        // The _s literal carries its length, so the NUL is a real character and the text has three
        // of them. The next row does the same with the NUL at the end.
        QTest::newRow("NUL inside") << u"a\0b"_s << false;
        QTest::newRow("NUL last") << u"ab\0"_s << false;
        QTest::newRow("long") << u"0|hzzzzz:aaaaaaaaaa"_s << false;
    }
    void packedTextKeepsItsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, packed);
        auto original = std::make_unique<PackedText>(text);
        const PackedText copy = *original;
        PackedText moved = std::move(*original);
        original.reset();

        // The third value comes from UTF-8 and not from a QString. All three routes must settle on
        // the same packed state for the same text.
        for (const PackedText& value : {copy, moved, PackedText::fromUtf8(text.toStdString())}) {
            QCOMPARE(value.isPacked(), packed);
            QCOMPARE(value.isEmpty(), text.isEmpty());
            QCOMPARE(value.toString(), text);
            QCOMPARE(value.toStdString(), text.toStdString());
            QVERIFY(value == text && value == PackedText(text));
            QVERIFY(!(value == text + u'x') && !(value == PackedText(text + u'x')));
            QVERIFY(text.isEmpty() || !(value == text.chopped(1)));
            QCOMPARE(qHash(value, 5), qHash(text, 5));
            Json object = Json::object();
            JsonCodec::put(object, "sortKey", value);
            // The std::strings are compared by length and content, so a lost NUL would show here.
            QCOMPARE(object["sortKey"].get<std::string>(), text.toStdString());
        }
    }

    // The readers share one node for a text that repeats from task to task.
    void readersShareRepeatedTexts()
    {
        Json first = fixture(u"task-full.json"_s);
        Json second = first;
        // Only the id differs, so the owner, source and assignee texts each occur twice in the
        // page.
        second["id"] = "another";
        const Json page = {{"tasks", Json::array({first, second})}, {"comments", Json::array()},
            {"users", Json::array()}, {"cursor", 1}, {"hasMore", false}};
        const SyncPage read = SyncPage::decode(JsonCodec::serialize(page));
        QCOMPARE(read.tasks.size(), 2);
        // Sharing is checked across two tasks of one page; equal characters alone would not prove
        // it.
        QVERIFY(read.tasks[0].ownerId.isSharedWith(read.tasks[1].ownerId));
        QVERIFY(read.tasks[0].source.isSharedWith(read.tasks[1].source));
        // The values are checked as well, since a mix-up between pooled texts could still pass the
        // sharing checks.
        QCOMPARE(read.tasks[1].ownerId, u"u-owner-1"_s);
        QCOMPARE(read.tasks[1].assigneeId, u"u-assistant-2"_s);
    }

    void packedValueKeepsItsValue_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("number");
        QTest::newRow("absent") << false << qint64(0);
        // Zero, minus one and both ends of the range are present values here, so no qint64 can
        // serve as the mark for absence.
        QTest::newRow("zero") << true << qint64(0);
        QTest::newRow("minus one") << true << qint64(-1);
        QTest::newRow("smallest") << true << std::numeric_limits<qint64>::min();
        QTest::newRow("largest") << true << std::numeric_limits<qint64>::max();
    }
    void packedValueKeepsItsValue()
    {
        QFETCH(bool, present);
        QFETCH(qint64, number);
        const std::optional<qint64> value = present ? std::optional(number) : std::nullopt;
        const PackedOptional<qint64> packed = value;
        // Each check sets the packed value beside the plain optional it came from, for absent and
        // present rows alike.
        QCOMPARE(std::optional<qint64>(packed), value);
        QVERIFY(packed == value);
        QCOMPARE(packed.has_value(), value.has_value());
        QCOMPARE(packed.value_or(42), value.value_or(42));
        QCOMPARE(packed == PackedOptional<qint64>(std::nullopt), !value);
        QCOMPARE(RecordSupport::toVariant(packed), RecordSupport::toVariant(value));
        QCOMPARE(qHash(packed, 3), qHash(PackedOptional<qint64>(value), 3));
        if (value) {
            QCOMPARE(*packed, *value);
            // Flipping the lowest bit gives a different number without overflow, even at the ends:
            // the largest value becomes one less and the smallest one more.
            QVERIFY(!(packed == PackedOptional<qint64>(*value ^ 1)));
            QVERIFY(qHash(packed, 3) != qHash(PackedOptional<qint64>(std::nullopt), 3));
        }
    }

    void packedEnumKeepsEveryCase()
    {
        // The loop runs over the enum's JSON name table, so a case added there is tested without
        // touching this code. The names themselves are not used.
        for (const auto& [area, name] : JsonEnumNames<Area>::values) {
            const PackedOptional<Area> packed = area;
            QCOMPARE(*packed, area);
            QVERIFY(packed == area);
            QCOMPARE(RecordSupport::toVariant(packed), QVariant::fromValue(area));
        }
        for (const auto& [status, name] : JsonEnumNames<DelegationStatus>::values) {
            // Built from an optional here and from a bare enum value above, so both ways in are
            // covered.
            const PackedOptional<DelegationStatus> packed = std::optional(status);
            QCOMPARE(std::optional<DelegationStatus>(packed), std::optional(status));
            QVERIFY(!(packed == std::nullopt));
        }
        PackedOptional<Area> area = Area::Perso;
        area.reset();
        QVERIFY(!area && area == std::nullopt && !(area == Area::Work));
        // After the reset, the variant has to be invalid, which is how absence looks to QML.
        QVERIFY(!RecordSupport::toVariant(area).isValid());
    }

    // Both task readers and the writer agree on every compact field: present, empty, absent.
    void taskFieldsRoundTripThroughEveryReader_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value"); // empty: the key is left out
        const QByteArray texts[]
            = {"assigneeId", "day", "scheduledAt", "dueDate", "remindAt", "aiSummary", "completedAt", "deletedAt"};
        for (const QByteArray& key : texts) {
            // Each key gets three rows: an empty text that must survive, a key left out, and an
            // explicit null that must read as left out.
            QTest::addRow("%s empty", key.constData()) << key << QByteArray("\"\"");
            QTest::addRow("%s absent", key.constData()) << key << QByteArray();
            QTest::addRow("%s null", key.constData()) << key << QByteArray("null");
        }
        // Zero minutes is a value of its own and must be written back, not dropped as if nothing
        // were set.
        QTest::newRow("durationMin zero") << QByteArray("durationMin") << QByteArray("0");
        QTest::newRow("durationMin largest") << QByteArray("durationMin") << QByteArray("9223372036854775807");
        QTest::newRow("durationMin smallest") << QByteArray("durationMin") << QByteArray("-9223372036854775808");
        QTest::newRow("durationMin absent") << QByteArray("durationMin") << QByteArray();
        QTest::newRow("area perso") << QByteArray("area") << QByteArray("\"perso\"");
        QTest::newRow("area absent") << QByteArray("area") << QByteArray();
        QTest::newRow("delegation done") << QByteArray("delegationStatus") << QByteArray("\"done\"");
        QTest::newRow("delegation absent") << QByteArray("delegationStatus") << QByteArray();
        // These rows are all present. The sort keys stand on both sides of the packing limits:
        // nine and ten characters, a NUL written as a JSON escape, and a letter beyond ASCII.
        const std::pair<const char*, QByteArray> textKeys[] = {{"sortKey", "\"m\""}, {"sortKey", "\"a00000012\""},
            {"sortKey", "\"a000000012\""}, {"sortKey", "\"a\\u0000\""}, {"sortKey", "\"\xc3\xa9\""},
            {"sortKey", "\"\""}, {"notes", "\"\""}, {"ownerId", "\"\""}, {"source", "\"\""}, {"source", "\"mail\""},
            {"id", "\"t-1\""}, {"id", "\"\xc3\xa9t\xc3\xa9\""}, {"title", "\"\""},
            {"title", "\"Caf\xc3\xa9 \xf0\x9f\x98\x80\""}, {"title", "\"Call the bank\""}};
        for (const auto& [key, value] : textKeys)
            QTest::addRow("%s %s", key, value.constData()) << QByteArray(key) << value;
    }
    void taskFieldsRoundTripThroughEveryReader()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        Json document = fixture(u"task-full.json"_s);
        if (value.isEmpty())
            document.erase(key.toStdString());
        else
            document[key.toStdString()] = JsonCodec::parse(value);
        // An explicit null counts as absent, so the key must be missing from what is written, just
        // as when it was never there.
        const bool present = !value.isEmpty() && value != "null";

        const auto read = readBothWays(document);
        QVERIFY(read);
        for (const TaskItem& task : *read) {
            const Json written = task.toJson();
            QCOMPARE(written.contains(key.toStdString()), present);
            // The written value is compared after parsing, so a text may be escaped differently
            // from the row as long as it means the same.
            if (present)
                QVERIFY(written.at(key.toStdString()) == JsonCodec::parse(value));
            QCOMPARE(gadgetProperty(task, key).isValid(), present);
            const QVariant shown = gadgetProperty(task, key);
            // Only string properties are compared here. For numbers and enums the written JSON
            // above checks the value, and this part checks just that the variant is valid.
            if (present && shown.metaType() == QMetaType::fromType<QString>())
                QCOMPARE(shown.toString(), JsonCodec::toQString(JsonCodec::parse(value).get<std::string>()));
        }
    }

    // A task's four timestamps and its deadline, whatever their shape, read by both readers,
    // written back and shown to QML as the same text.
    void taskTimestampsRoundTrip_data()
    {
        // The shapes range from the usual form to odd fractions and offsets, -00:00, a text with
        // no seconds and an empty one. Each must come back as spelt, so -00:00 may not turn into
        // Z.
        QTest::addColumn<QString>("text");
        for (const QString& text :
            {u"2024-03-05T09:00:00.000Z"_s, u"2024-03-05T09:00:00.5+05:45"_s, u"2024-03-05T09:00:00-00:00"_s,
                u"2024-03-05T09:00:00.123456Z"_s, u"2024-03-05 09:00"_s, u"2024-03-05T09:00:00Zé"_s, u""_s})
            QTest::addRow("%s", qPrintable(text)) << text;
    }
    void taskTimestampsRoundTrip()
    {
        QFETCH(QString, text);
        Json document = fixture(u"task-full.json"_s);
        // All five fields get the same text at once, so a single pass covers each of them.
        const char* const keys[] = {"createdAt", "updatedAt", "completedAt", "deletedAt", "dueDate"};
        for (const char* key : keys)
            document[key] = text.toStdString();
        const auto read = readBothWays(document);
        QVERIFY(read);
        // Both readers must give tasks with equal hashes, not merely equal ones.
        QCOMPARE(qHash((*read)[0], 1), qHash((*read)[1], 1));
        for (const TaskItem& task : *read) {
            // The whole document is compared, so each key in the fixture has to be written back as
            // well. A key there that the task does not write would fail this test.
            QCOMPARE(JsonCodec::serialize(task.toJson()), JsonCodec::serialize(document));
            for (const char* key : keys)
                QCOMPARE(gadgetProperty(task, key).toString(), text);
        }
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include that follows
// supplies the meta-object code for a Q_OBJECT class declared in a .cpp file; the program would
// not link without it.
QTEST_GUILESS_MAIN(CompactOptionalTest)
#include "compactoptionaltest.moc"
