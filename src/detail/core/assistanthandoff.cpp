/*
 * Builds a text prompt from a task and opens it as a link, trying the desktop application first
 * and the browser second. openInAssistant() takes the text from handoffPrompt(), shortens it once
 * with promptForLink() and puts the same result in either link. The shortening therefore has to
 * respect the longer of the two link prefixes. The ray geometry and stroke width of the
 * assistant's mark are computed here as well, from the canvas size alone.
 */
#include "assistanthandoff.h"

#include "model/delegationstatus.h"
#include "model/graphemes.h"
#include "model/isodates.h"
#include "model/taskitem.h"
#include "platform/schemehandlers.h"
#include "platform/urlopener.h"
#include "store/store.h"

#include <QTextBoundaryFinder>
#include <QtMath>
#include <array>

#ifndef VELNOR_ASSISTANT_HOST
#define VELNOR_ASSISTANT_HOST "claude.ai"
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype discussionTail = 6;

QString authorLabel(const Comment& comment, const Store& store)
{
    // Tested before the member lookup, so the user's own comments read "Me" even if the user is
    // also among the members.
    if (store.me() && comment.authorId == store.me()->id)
        return u"Me"_s;
    const auto member = store.members().constFind(comment.authorId);
    return member != store.members().cend() ? member->name : u"Someone"_s;
}

QString originLine(const Origin& origin)
{
    QString line = origin.provider == Origin::Provider::Gmail ? u"Email"_s : u"Slack message"_s;
    line += u" from "_s + origin.from;
    if (origin.subject)
        line += u", "_s + *origin.subject;
    return line + u": "_s + origin.url;
}

QByteArray linkPrefix(const QString& scheme)
{
    return scheme.toLatin1() + "://" + AssistantHandoff::host().toUtf8() + "/new?q=";
}

QUrl link(const QString& scheme, const QString& prompt)
{
    // Not QUrlQuery: it leaves "+" as it is, and a server that decodes forms reads it as a space.
    return QUrl::fromEncoded(linkPrefix(scheme) + QUrl::toPercentEncoding(prompt), QUrl::StrictMode);
}

} // namespace

QString handoffPrompt(const TaskItem& task, const Store& store)
{
    QStringList lines{
        u"Help me get this done. Draft whatever it takes (email, message, plan, document), ready to use, and ask me only for what's truly missing."_s,
        QString(),
        u"Task: "_s + task.title,
    };
    if (!task.notes.isEmpty())
        lines.append(u"Notes: "_s + task.notes.text());
    // A due date that does not parse leaves the line out instead of putting a broken date in the
    // prompt.
    if (const auto due = parseDay(task.dueDate))
        lines.append(u"Deadline: "_s + relativeDayLabel(*due, false));
    if (const auto reminder = task.reminderLabel())
        lines.append(u"Reminder: "_s + *reminder);
    if (task.link)
        lines.append(u"Link: "_s + task.link->title + u" — "_s + task.link->url);
    if (task.origin)
        lines.append(originLine(*task.origin));
    if (task.aiSummary && !task.aiSummary->isEmpty())
        lines.append(u"Summary:\n"_s + *task.aiSummary);

    const QList<Comment> comments = store.comments(task.id);
    if (!comments.isEmpty()) {
        lines.append(u"Discussion:"_s);
        // With 10 comments i runs from 4 to 9; with 3 the difference is -3 and the maximum lifts
        // it to 0.
        for (qsizetype i = std::max<qsizetype>(0, comments.size() - discussionTail); i < comments.size(); ++i)
            lines.append(u"- "_s + authorLabel(comments.at(i), store) + u": "_s + comments.at(i).body);
    }

    if (task.assigneeId) {
        const auto assignee = store.members().constFind(*task.assigneeId);
        // An assignee id without a stored member adds no line, since there is no name to write.
        if (assignee != store.members().cend()) {
            lines.append(
                u"Delegated to "_s + assignee->name + u" ("_s + delegationStatusLabel(task.delegationStatus) + u")."_s);
        }
    }
    return lines.join(u'\n');
}

void openInAssistant(const TaskItem& task, const Store& store)
{
    const QString prompt = AssistantHandoff::promptForLink(handoffPrompt(task, store));
    const QUrl app = AssistantHandoff::appLink(prompt);
    const SchemeHandlers& handlers = SchemeHandlers::shared();
    if (app.isValid()) {
        // An application that fails to start leaves the user with nothing: the web page then opens.
        if (const auto handler = handlers.handler(AssistantHandoff::scheme());
            handler && handlers.launch(*handler, app))
            return;
    }
    const QUrl web = AssistantHandoff::webLink(prompt);
    if (web.isValid())
        UrlOpener::shared()->open(web);
}

QString AssistantHandoff::scheme()
{
    return u"claude"_s;
}

QString AssistantHandoff::host()
{
    return QString::fromUtf8(VELNOR_ASSISTANT_HOST);
}

QString AssistantHandoff::promptForLink(const QString& prompt)
{
    const QString cut = Graphemes::left(prompt, maxPromptGraphemes);
    // Both links must fit, so the longer prefix counts. With the default host the application
    // prefix takes 25 bytes and the web prefix 24, which leaves 130047 - 25 = 130022 bytes for the
    // encoded prompt.
    const qsizetype budget = maxLinkBytes - std::max(linkPrefix(scheme()).size(), linkPrefix(u"https"_s).size());
    // Each UTF-8 byte that needs escaping becomes three. 8000 characters of three bytes encode to
    // 72000 bytes and fit, but 8000 family emoji of 25 bytes each would need 600000.
    if (QUrl::toPercentEncoding(cut).size() <= budget)
        return cut;
    // Whole characters only, as many as the argument holds.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, cut);
    qsizetype start = 0;
    qsizetype used = 0;
    // toNextBoundary() returns -1 after the last boundary, which ends the loop. start moves on
    // only once a character has fitted, so it marks the end of the text that may be kept when the
    // budget runs out.
    for (qsizetype end = boundaries.toNextBoundary(); end >= 0; end = boundaries.toNextBoundary()) {
        used += QUrl::toPercentEncoding(cut.mid(start, end - start)).size();
        if (used > budget)
            break;
        start = end;
    }
    return cut.left(start);
}

QUrl AssistantHandoff::appLink(const QString& prompt)
{
    return link(scheme(), prompt);
}

QUrl AssistantHandoff::webLink(const QString& prompt)
{
    return link(u"https"_s, prompt);
}

QList<QLineF> AssistantHandoff::markRays(const QSizeF& size)
{
    static constexpr std::array factors{1.0, 0.82, 0.95, 0.78, 1.0, 0.86, 0.92, 0.8, 0.98, 0.84, 0.9};
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal radius = std::min(size.width(), size.height()) / 2;
    QList<QLineF> rays;
    for (qsizetype i = 0; i < qsizetype(factors.size()); ++i) {
        // The y axis points down, so -90 degrees is straight up and growing angles turn clockwise.
        // Ray 1 of the 11 lies at 360 / 11 - 90, about -57.3 degrees.
        const qreal angle = qDegreesToRadians(qreal(i) * 360 / qreal(factors.size()) - 90);
        const qreal length = radius * factors[size_t(i)];
        rays.append(QLineF(centre, centre + QPointF(std::cos(angle) * length, std::sin(angle) * length)));
    }
    return rays;
}

qreal AssistantHandoff::markLineWidth(const QSizeF& size)
{
    // A fifth of the radius, so the stroke scales with the rays: a 19 by 19 canvas gives 1.9.
    return 0.2 * std::min(size.width(), size.height()) / 2;
}
