// The writing half of the import: tasks from the chosen items, their link cards, and the
// completion of the imported tasks in the source.

#include "import/core/remindersimport.h"

#include "api/apiclient.h"
#include "api/appgroup.h"
#include "model/isodates.h"
#include "model/taskitem.h"
#include "platform/urlopener.h"
#include "store/store.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace RemindersImport {

QString composedNotes(const Item& item)
{
    QStringList parts;
    if (!item.notes.isEmpty())
        parts.append(item.notes);
    if (item.url && !item.url->isEmpty() && !item.notes.contains(*item.url))
        parts.append(*item.url);
    return parts.join(u'\n');
}

JSONObject patch(const Item& item, std::optional<Area> area)
{
    JSONObject patch;
    if (const QString notes = composedNotes(item); !notes.isEmpty())
        patch.insert(u"notes"_s, notes);
    if (item.alert)
        patch.insert(u"remindAt"_s, formatISOFractional(*item.alert));
    if (item.important)
        patch.insert(u"important"_s, true);
    if (area)
        patch.insert(u"area"_s, JsonCodec::toQString(JsonCodec::enumName(*area)));
    // A repeat moves the reminder on; without one it would have nothing to move.
    if (item.rule && item.alert)
        patch.insert(u"repeat"_s, item.rule->jsonValue());
    if (item.created)
        patch.insert(u"createdAt"_s, formatISOFractional(*item.created));
    return patch;
}

std::optional<QString> firstLink(const QString& text)
{
    static const QRegularExpression link(
        u"\\b(?:https?://|www\\.)[^\\s<>\"]+"_s, QRegularExpression::CaseInsensitiveOption);
    // Punctuation that ends a sentence or closes a bracket is not part of the address.
    static const QRegularExpression trailing(u"[.,;:!?'\\)\\]\\}]+$"_s);
    for (auto matches = link.globalMatch(text); matches.hasNext();) {
        QString candidate = matches.next().captured();
        candidate.remove(trailing);
        if (candidate.startsWith(u"www."_s, Qt::CaseInsensitive))
            candidate.prepend(u"http://"_s);
        const QUrl url(candidate, QUrl::TolerantMode);
        if (url.isValid() && !url.host().isEmpty())
            return url.toString(QUrl::FullyEncoded);
    }
    return std::nullopt;
}

ImportOutcome importItems(const QList<Item>& items, const QHash<QString, Area>& areas, Store& store)
{
    // Only open tasks count as present: a title matching a done or cancelled task is imported, so
    // that completing the source never loses it.
    QSet<QString> known;
    for (const TaskItem& task : store.tasks()) {
        if (task.status == TaskStatus::Open)
            known.insert(task.title.toString().toLower());
    }

    QList<Store::NewTask> tasks;
    QList<qsizetype> madeFrom;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item& item = items.at(i);
        if (known.contains(item.title.toLower()))
            continue;
        const auto area = areas.constFind(item.listId);
        tasks.append({item.title, patch(item, area == areas.cend() ? std::nullopt : std::optional(*area))});
        madeFrom.append(i);
    }
    const QStringList ids = store.addTasks(tasks);

    ImportOutcome outcome;
    QSet<qsizetype> made;
    for (qsizetype k = 0; k < madeFrom.size(); ++k) {
        // An empty id is a task the store refused (nobody is signed in): nothing was imported.
        const QString& taskId = ids.value(k);
        if (taskId.isEmpty())
            continue;
        const Item& item = items.at(madeFrom.at(k));
        made.insert(madeFrom.at(k));
        ++outcome.count;
        if (const auto link = item.url ? item.url : firstLink(item.notes))
            unfurlLink(*link, taskId, QPointer<Store>(&store));
    }
    const QSet<qsizetype> attempted(madeFrom.cbegin(), madeFrom.cend());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!made.contains(i) && attempted.contains(i))
            continue;
        // Completing a series that Velnor repeats otherwise, or not at all, would end it.
        if (keepsRepeat(items.at(i)))
            outcome.settled.append(items.at(i).id);
        else
            ++outcome.repeatsLeft;
    }
    return outcome;
}

bool keepsRepeat(const Item& item)
{
    return item.ruleExact && (!item.rule || item.alert);
}

QCoro::Task<> unfurlLink(QString link, QString taskId, QPointer<Store> store)
{
    // A reminder's URL may name anything ("file:///etc/passwd"): only a web page has a card, and
    // the server hears of nothing else.
    if (!UrlOpener::isWebUrl(QUrl(link)))
        co_return;
    try {
        auto reading = AppGroup::token();
        const AppGroup::TokenRead token = co_await std::move(reading);
        const APIClient client{AppGroup::serverURL(), token.token};
        auto unfurling = client.unfurl(link);
        const LinkPreview preview = co_await std::move(unfurling);
        const JSONValue value = JSONValue::fromJson(preview.toJson());
        if (store)
            store->update(taskId, {{u"link"_s, value}});
    } catch (...) {
        // The task keeps no card.
    }
}

QCoro::Task<> markCompleted(std::shared_ptr<RemindersStore> store, QStringList ids)
{
    for (const QString& id : std::as_const(ids)) {
        auto finding = store->item(id);
        const std::optional<RemindersStore::Reminder> found = co_await std::move(finding);
        if (!found)
            continue;
        auto completing = store->setCompleted(*found);
        co_await std::move(completing);
    }
    auto committing = store->commit();
    co_await std::move(committing);
}

QCoro::Task<> markCompletedOnceSaved(std::shared_ptr<RemindersStore> source, QPointer<Store> store, QStringList ids)
{
    if (!store)
        co_return;
    auto saving = store->persisted();
    if (!co_await std::move(saving))
        co_return;
    auto completing = markCompleted(std::move(source), std::move(ids));
    co_await std::move(completing);
}

} // namespace RemindersImport
