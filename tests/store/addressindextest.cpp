// test-labels: unit
#include "store/addressindex.h"

#include <QRandomGenerator>
#include <QTest>
#include <unordered_map>
#include <unordered_set>

namespace {

struct Entry
{
    const char* key = nullptr;
    // Entries as large as the kept ones, so that neighbours differ in their middle bits too.
    quint64 payload[6] = {};
};

struct KeyOf
{
    const char* operator()(const Entry& entry) const { return entry.key; }
};

using Index = AddressIndex<char, Entry, KeyOf>;

} // namespace

class AddressIndexTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Random adds, look-ups and removals over a pool of keys, checked after every step against a
    // map: removals shift the entries after them back, and none may get lost or stranded.
    void agreesWithAMapThroughChurn_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("keys");
        // Bytes between neighbouring keys, as records lie in memory.
        QTest::addColumn<int>("stride");
        // Of the steps that meet a key already in, the share that removes it, in percent: a small
        // share keeps the table near its fullest.
        QTest::addColumn<int>("removeShare");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("reserved");

        QTest::newRow("small table kept full") << 1u << 51 << 8 << 10 << 20000 << false;
        QTest::newRow("half full, record-sized keys") << 2u << 200 << 152 << 50 << 20000 << false;
        QTest::newRow("grows through rehashes") << 3u << 6000 << 96 << 5 << 40000 << false;
        QTest::newRow("reserved ahead, drained") << 4u << 3000 << 64 << 90 << 30000 << true;
        QTest::newRow("adjacent bytes") << 5u << 1000 << 1 << 30 << 30000 << false;
    }

    void agreesWithAMapThroughChurn()
    {
        QFETCH(quint32, seed);
        QFETCH(int, keys);
        QFETCH(int, stride);
        QFETCH(int, removeShare);
        QFETCH(int, steps);
        QFETCH(bool, reserved);

        const std::vector<char> arena(size_t(keys) * size_t(stride));
        std::vector<Entry> entries(static_cast<size_t>(keys));
        for (int i = 0; i < keys; ++i)
            entries[size_t(i)].key = arena.data() + size_t(i) * size_t(stride);
        Index index;
        if (reserved)
            index.reserve(size_t(keys));
        std::unordered_map<const char*, Entry*> expected;
        QRandomGenerator random(seed);
        for (int step = 0; step < steps; ++step) {
            Entry& entry = entries[random.bounded(quint32(keys))];
            if (!expected.contains(entry.key)) {
                QCOMPARE(index.find(entry.key), nullptr);
                // Taking out an entry not in changes nothing.
                index.erase(&entry);
                index.insert(entry.key, &entry);
                expected.emplace(entry.key, &entry);
            } else if (int(random.bounded(100u)) < removeShare) {
                index.erase(&entry);
                expected.erase(entry.key);
            }
            QCOMPARE(index.size(), expected.size());
            // Any key, in or not, is found as the map finds it.
            const Entry& probe = entries[random.bounded(quint32(keys))];
            const auto at = expected.find(probe.key);
            QCOMPARE(index.find(probe.key), at == expected.end() ? nullptr : at->second);
        }
        for (const Entry& entry : entries) {
            const auto at = expected.find(entry.key);
            QCOMPARE(index.find(entry.key), at == expected.end() ? nullptr : at->second);
        }
        std::unordered_set<const Entry*> visited;
        index.forEach([&visited](Entry* entry) { QVERIFY(visited.insert(entry).second); });
        QCOMPARE(visited.size(), expected.size());
        for (const auto& [key, entry] : expected)
            QVERIFY(visited.contains(entry));
        index.clear();
        QCOMPARE(index.size(), size_t(0));
        QCOMPARE(index.find(entries.front().key), nullptr);
    }
};

QTEST_GUILESS_MAIN(AddressIndexTest)
#include "addressindextest.moc"
