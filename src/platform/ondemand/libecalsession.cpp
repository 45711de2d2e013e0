// The module "eds": the Evolution Data Server calls of the desktop's task store, through libecal.

#include "platform/edssession.h"

#include <QHash>
#include <QLoggingCategory>
#include <algorithm>
#include <libecal/libecal.h>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcReminders, "velnor.reminders")

// What the store answers for open tasks: those without a completion time. Cancelled ones still
// come, and the reading drops them.
constexpr const char* openTasksQuery = "(not (is-completed?))";

// The error comes by reference because g_clear_error both frees it and nulls the caller's pointer.
// A call that failed without setting an error is still logged.
void logFailure(const char* what, GError*& error)
{
    qCInfo(lcReminders, "%s: %s", what, error ? error->message : "unknown error");
    g_clear_error(&error);
}

// Owns the list the registry returns: each source holds a reference that must be dropped along
// with the list's nodes, on early returns as well. Null is GLib's empty list and is fine to free.
struct SourceList
{
    GList* sources = nullptr;
    ~SourceList() { g_list_free_full(sources, g_object_unref); }
};

} // namespace

// The EDS objects of one store, on its worker thread.
class LibecalSession : public EdsSession
{
public:
    // Changes staged but not committed are discarded with the session.
    ~LibecalSession() override
    {
        dropClients();
        if (m_registry)
            g_object_unref(m_registry);
    }

    // True only when the registry can be reached and at least one enabled task list exists, since
    // an empty GList is a null pointer.
    bool access() override
    {
        ESourceRegistry* registry = this->registry();
        if (!registry)
            return false;
        const SourceList lists{e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_TASK_LIST)};
        return lists.sources != nullptr;
    }

    QList<List> lists() override
    {
        // A load starts afresh: lists may have come, gone or moved to another backend since.
        dropClients();
        QList<List> result;
        ESourceRegistry* registry = this->registry();
        if (!registry)
            return result;
        const SourceList lists{e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_TASK_LIST)};
        for (GList* node = lists.sources; node; node = node->next) {
            auto* source = static_cast<ESource*>(node->data);
            result.append(
                {QString::fromUtf8(e_source_get_uid(source)), QString::fromUtf8(e_source_get_display_name(source))});
        }
        // The id breaks ties between titles that differ only in case, so "Home" and "home" keep
        // the same order from one load to the next.
        std::sort(result.begin(), result.end(), [](const List& a, const List& b) {
            const int byTitle = a.title.compare(b.title, Qt::CaseInsensitive);
            return byTitle != 0 ? byTitle < 0 : a.id < b.id;
        });
        return result;
    }

    // A list that can't be opened or read is skipped, so the result may be partial, and an empty
    // one doesn't tell a failure from having no open tasks.
    QList<Reminder> incompleteItems(const QStringList& listIds) override
    {
        QList<Reminder> result;
        for (const QString& listId : listIds) {
            ECalClient* client = this->client(listId);
            if (!client)
                continue;
            GSList* components = nullptr;
            GError* error = nullptr;
            if (!e_cal_client_get_object_list_sync(client, openTasksQuery, &components, nullptr, &error)) {
                logFailure("reading a task list", error);
                continue;
            }
            for (GSList* node = components; node; node = node->next) {
                auto* component = static_cast<ICalComponent*>(node->data);
                // A changed occurrence of a repeating task: the series itself is the one imported.
                if (ICalProperty* occurrence
                    = i_cal_component_get_first_property(component, I_CAL_RECURRENCEID_PROPERTY)) {
                    // Only the property's presence matters, but the getter hands over a reference,
                    // which has to be released before moving on.
                    g_object_unref(occurrence);
                    continue;
                }
                if (i_cal_component_isa(component) != I_CAL_VTODO_COMPONENT)
                    continue;
                result.append(reminder(listId, component));
            }
            // The reminders hold copies of the text, so the components can be released here, the
            // skipped ones included.
            g_slist_free_full(components, g_object_unref);
        }
        return result;
    }

    std::optional<Reminder> item(const QString& id) override
    {
        // Undoes the id built by reminder(), splitting at the first slash: "work/ab/1" gives the
        // list "work" and the uid "ab/1". An id with no slash (-1) or with an empty list part (0)
        // is refused.
        const qsizetype slash = id.indexOf(u'/');
        if (slash <= 0)
            return std::nullopt;
        const QString listId = id.left(slash);
        ECalClient* client = this->client(listId);
        if (!client)
            return std::nullopt;
        ICalComponent* component = nullptr;
        GError* error = nullptr;
        // The null after the uid stands for the recurrence id, so the task itself is asked for and
        // not one of its occurrences.
        if (!e_cal_client_get_object_sync(
                client, id.mid(slash + 1).toUtf8().constData(), nullptr, &component, nullptr, &error)) {
            // A task that can't be fetched is simply reported as absent, without a log entry.
            g_clear_error(&error);
            return std::nullopt;
        }
        Reminder found = reminder(listId, component);
        g_object_unref(component);
        // The caller gets back exactly the id it asked for, whatever uid the component carries.
        found.id = id;
        return found;
    }

    // Only queues the change; the store sees nothing until commit().
    void stage(const QString& listId, const QByteArray& ical, bool repeating) override
    {
        m_staged.append({listId, ical, repeating});
    }

    bool commit() override
    {
        bool written = true;
        // Emptying the queue before writing means a change that fails is not tried again by the
        // next commit().
        const QList<Change> staged = std::exchange(m_staged, {});
        // Each change is written on its own: a failure neither undoes the earlier ones nor stops
        // the later ones. The result is false if at least one failed, and true for an empty queue.
        for (const Change& change : staged) {
            ECalClient* client = this->client(change.listId);
            ICalComponent* component = i_cal_component_new_from_string(change.ical.constData());
            GError* error = nullptr;
            // The whole series of a repeating task is done: Velnor repeats it from now on.
            const ECalObjModType scope = change.repeating ? E_CAL_OBJ_MOD_ALL : E_CAL_OBJ_MOD_THIS;
            if (!client || !component) {
                written = false;
            } else if (!e_cal_client_modify_object_sync(
                           client, component, scope, E_CAL_OPERATION_FLAG_NONE, nullptr, &error)) {
                logFailure("completing a task", error);
                written = false;
            }
            // The text may have parsed even though the list couldn't be opened, so the component
            // is released here for every branch.
            if (component)
                g_object_unref(component);
        }
        return written;
    }

private:
    struct Change
    {
        QString listId;
        QByteArray ical;
        bool repeating = false;
    };

    // Copies the component's text and uid, leaving the component with the caller. The id is the
    // list's id, a slash and the uid, which item() takes apart again.
    static Reminder reminder(const QString& listId, ICalComponent* component)
    {
        gchar* text = i_cal_component_as_ical_string(component);
        const char* uid = i_cal_component_get_uid(component);
        Reminder result{listId + u'/' + QString::fromUtf8(uid ? uid : ""), listId, QByteArray(text)};
        g_free(text);
        return result;
    }

    // Connects on first use and keeps the registry until the destructor. A failure is not
    // remembered, so the next call tries again. Callers borrow the pointer and must not release
    // it.
    ESourceRegistry* registry()
    {
        if (!m_registry) {
            GError* error = nullptr;
            m_registry = e_source_registry_new_sync(nullptr, &error);
            if (!m_registry)
                logFailure("reaching the source registry", error);
        }
        return m_registry;
    }

    // Opens a list on first use and then answers from m_clients. The client is borrowed and lasts
    // until dropClients(), so it must not be held across a call of lists(). Failures are not
    // stored, so a later call tries the list again.
    ECalClient* client(const QString& listId)
    {
        if (ECalClient* known = m_clients.value(listId))
            return known;
        ESourceRegistry* registry = this->registry();
        if (!registry)
            return nullptr;
        ESource* source = e_source_registry_ref_source(registry, listId.toUtf8().constData());
        if (!source)
            return nullptr;
        EClient* client = nullptr;
        // An id handed in earlier may by now name a disabled source or one without tasks; the
        // client then stays null and nothing is logged.
        if (e_source_has_extension(source, E_SOURCE_EXTENSION_TASK_LIST) && e_source_get_enabled(source)) {
            GError* error = nullptr;
            // No wait for a remote list to come online: its cached tasks are what it holds.
            client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, guint32(-1), nullptr, &error);
            if (!client)
                logFailure("opening a task list", error);
        }
        g_object_unref(source);
        if (!client)
            return nullptr;
        m_clients.insert(listId, E_CAL_CLIENT(client));
        return E_CAL_CLIENT(client);
    }

    void dropClients()
    {
        for (ECalClient* client : std::as_const(m_clients))
            g_object_unref(client);
        m_clients.clear();
    }

    ESourceRegistry* m_registry = nullptr;
    // Open clients by list id, each entry holding one reference.
    QHash<QString, ECalClient*> m_clients;
    QList<Change> m_staged;
};

// C linkage keeps the symbol's name unmangled, so it can be looked up by string. The caller owns
// the session.
extern "C" Q_DECL_EXPORT EdsSession* velnorCreateEdsSession()
{
    return new LibecalSession;
}
