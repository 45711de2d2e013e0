// test-labels: unit
#include "store/persistenthashimpl.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Hashes that keep only the bits of `Mask`: with few bits, keys share slots level after level,
// and with none, every key has the same hash and they all stand side by side at the bottom.
template <size_t Mask> struct MaskedHash
{
    size_t operator()(const QString& key) const { return qHash(key, size_t(0x5EED)) & Mask; }
};
using FullHash = MaskedHash<~size_t(0)>;
// Apart in the table (two bits) and at the last level (four bits) only.
using SparseHash = MaskedHash<0xF000000000000003>;
using OneHash = MaskedHash<0>;
// Only in the first and the last slot of the table, apart by a few bits of the level below.
struct TableEdgesHash
{
    size_t operator()(const QString& key) const
    {
        const size_t hash = qHash(key, size_t(0x5EED));
        return (hash & 0x3F000) | (hash & 1 ? 0xFFF : 0);
    }
};

enum class Hashing
{
    Full,
    Sparse,
    One,
    TableEdges
};

using Model = QHash<QString, int>;

// What is wrong with `map` as a copy of `model`, or nothing.
template <typename Map> QString mismatch(const Map& map, const Model& model)
{
    if (map.size() != model.size())
        return u"size %1, expected %2"_s.arg(map.size()).arg(model.size());
    QStringList order;
    QSet<QString> seen;
    for (const auto& entry : map) {
        if (seen.contains(entry.key))
            return u"%1 visited twice"_s.arg(entry.key);
        if (model.value(entry.key, -1) != entry.value)
            return u"%1 holds %2, expected %3"_s.arg(entry.key).arg(entry.value).arg(model.value(entry.key, -1));
        order.append(entry.key);
        seen.insert(entry.key);
    }
    if (order.size() != model.size())
        return u"iteration visited %1 keys, expected %2"_s.arg(order.size()).arg(model.size());
    for (qsizetype i = 0; i < order.size(); ++i) {
        const auto* found = map.find(order.at(i));
        if (!found || found->value != model.value(order.at(i)))
            return u"find(%1) misses"_s.arg(order.at(i));
        // Iteration from a found key goes on with the keys after it.
        if (i % 7 == 0 || i + 1 == order.size()) {
            QStringList rest;
            for (auto it = map.constFind(order.at(i)); it != map.end(); ++it)
                rest.append(it->key);
            if (rest != order.mid(i))
                return u"iteration from %1 visits %2"_s.arg(order.at(i), rest.join(u','));
        }
    }
    if (map.find(u"absent"_s) || map.constFind(u"absent"_s) != map.end())
        return u"an absent key was found"_s;
    return {};
}

template <typename Hash> void runScript(const QString& script)
{
    PersistentHash<QString, int, Hash> map;
    Model model;
    int next = 0;
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        const PersistentHash<QString, int, Hash> copy = map;
        const Model before = model;
        const QString key = step.mid(1);
        bool changed = true;
        if (step.startsWith(u'+')) {
            QCOMPARE(map.insert(key, ++next), !model.contains(key));
            model.insert(key, next);
        } else {
            changed = model.remove(key) > 0;
            QCOMPARE(map.remove(key), changed);
        }
        const QString wrong = mismatch(map, model);
        QVERIFY2(wrong.isEmpty(), qPrintable(step + u": "_s + wrong));
        const QString copyWrong = mismatch(copy, before);
        QVERIFY2(copyWrong.isEmpty(), qPrintable(step + u": the copy taken before: "_s + copyWrong));
        QCOMPARE(map.isSharedWith(copy), !changed);
    }
}

template <typename Hash> void runRandom(int keys, int steps)
{
    QRandomGenerator random(1234);
    PersistentHash<QString, int, Hash> map;
    Model model;
    std::vector<std::pair<PersistentHash<QString, int, Hash>, Model>> copies;
    for (int step = 0; step < steps; ++step) {
        const QString key = u"task-%1"_s.arg(random.bounded(keys));
        // Mostly writes at first, then as many removals as insertions.
        if (random.bounded(100) < (step < steps / 3 ? 80 : 50)) {
            QCOMPARE(map.insert(key, step), !model.contains(key));
            model.insert(key, step);
        } else {
            QCOMPARE(map.remove(key), model.remove(key) > 0);
        }
        if (random.bounded(steps / 20 + 1) == 0)
            copies.emplace_back(map, model);
        // Copies let go of at times, so some nodes become the map's own again.
        if (!copies.empty() && random.bounded(steps / 15 + 1) == 0)
            copies.erase(copies.begin() + random.bounded(int(copies.size())));
    }
    const QString wrong = mismatch(map, model);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    for (const auto& [copy, expected] : copies) {
        const QString copyWrong = mismatch(copy, expected);
        QVERIFY2(copyWrong.isEmpty(), qPrintable(u"a copy: "_s + copyWrong));
    }
}

} // namespace

Q_DECLARE_METATYPE(Hashing)

class PersistentHashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writes_data()
    {
        QTest::addColumn<Hashing>("hashing");
        QTest::addColumn<QString>("script");
        const QList<std::pair<const char*, const char*>> scripts = {
            {"insert into an empty map", "+a"},
            {"replace keeps one entry", "+a +a +a"},
            {"remove the only key", "+a -a"},
            {"remove an absent key", "+a -b -b"},
            {"remove from an empty map", "-a"},
            {"several keys, removed in another order", "+a +b +c +d +e -c -a -e -b -d"},
            {"replace between removals", "+a +b +c -b +a +c -a +b"},
            {"keys come back after removal", "+a +b -a -b +b +a"},
            {"many keys",
                "+k0 +k1 +k2 +k3 +k4 +k5 +k6 +k7 +k8 +k9 +k10 +k11 +k12 +k13 +k14 +k15 +k16 +k17 +k18 +k19 +k20 "
                "+k21 +k22 +k23 +k24 +k25 +k26 +k27 +k28 +k29 +k30 +k31 +k32 +k33 +k34 +k35 +k36 +k37 +k38 +k39 "
                "-k0 -k5 -k10 -k15 -k20 -k25 -k30 -k35 +k5 -k39 -k38 -k1 -k2 -k3"},
        };
        const QList<std::pair<const char*, Hashing>> hashings = {{"full hash", Hashing::Full},
            {"sparse hash", Hashing::Sparse}, {"one hash", Hashing::One}, {"table edges", Hashing::TableEdges}};
        for (const auto& [hashName, hashing] : hashings) {
            for (const auto& [name, script] : scripts)
                QTest::addRow("%s, %s", name, hashName) << hashing << QString::fromLatin1(script);
        }
    }

    // After every step the map holds what a QHash holds, iteration visits each key once, and a
    // copy taken before the step still holds what it held.
    void writes()
    {
        QFETCH(Hashing, hashing);
        QFETCH(QString, script);
        switch (hashing) {
        case Hashing::Full:
            runScript<FullHash>(script);
            break;
        case Hashing::Sparse:
            runScript<SparseHash>(script);
            break;
        case Hashing::One:
            runScript<OneHash>(script);
            break;
        case Hashing::TableEdges:
            runScript<TableEdgesHash>(script);
            break;
        }
    }

    void randomAgainstQHash_data()
    {
        QTest::addColumn<Hashing>("hashing");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("steps");
        QTest::newRow("full hash") << Hashing::Full << 3000 << 20000;
        QTest::newRow("sparse hash") << Hashing::Sparse << 400 << 4000;
        QTest::newRow("one hash") << Hashing::One << 60 << 1000;
        QTest::newRow("table edges") << Hashing::TableEdges << 400 << 4000;
    }

    void randomAgainstQHash()
    {
        QFETCH(Hashing, hashing);
        QFETCH(int, keys);
        QFETCH(int, steps);
        switch (hashing) {
        case Hashing::Full:
            runRandom<FullHash>(keys, steps);
            break;
        case Hashing::Sparse:
            runRandom<SparseHash>(keys, steps);
            break;
        case Hashing::One:
            runRandom<OneHash>(keys, steps);
            break;
        case Hashing::TableEdges:
            runRandom<TableEdgesHash>(keys, steps);
            break;
        }
    }

    // A copy is one counter, and only the copies written part ways.
    void sharing()
    {
        PersistentHash<QString, int, FullHash> map;
        for (int i = 0; i < 100; ++i)
            map.insert(QString::number(i), i);
        PersistentHash<QString, int, FullHash> copy = map;
        QVERIFY(copy.isSharedWith(map));
        // The same key and value written again is still a write.
        copy.insert(u"7"_s, 7);
        QVERIFY(!copy.isSharedWith(map));
        PersistentHash<QString, int, FullHash> other = map;
        QVERIFY(!other.remove(u"absent"_s));
        QVERIFY(other.isSharedWith(map));
    }
};

QTEST_APPLESS_MAIN(PersistentHashTest)
#include "persistenthashtest.moc"
