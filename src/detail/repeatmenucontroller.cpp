/*
 * Answers the repeat menu from one stored rule: options(), customTitle() and selectionTag() read
 * m_rule through ruleOf() on each call, while select() emits picked() and leaves m_rule for its
 * owner to set.
 */
#include "repeatmenucontroller.h"

#include "detail/core/repeatchoices.h"
#include "model/recordsupport.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<RepeatRule> ruleOf(const QVariant& variant)
{
    return RecordSupport::fromVariant<RepeatRule>(variant);
}

} // namespace

RepeatMenuController::RepeatMenuController(QObject* parent)
    : QObject(parent)
{ }

void RepeatMenuController::setRule(const QVariant& rule)
{
    // Rules are compared, not variants: two variants that both yield no rule count as equal.
    if (ruleOf(rule) == ruleOf(m_rule))
        return;
    m_rule = RecordSupport::toVariant(ruleOf(rule));
    Q_EMIT ruleChanged();
}

QVariantList RepeatMenuController::options() const
{
    QVariantList options;
    for (const auto& option : RepeatMenuChoices::options(ruleOf(m_rule))) {
        if (option.tag != u"custom")
            options.append(QVariantMap{{u"tag"_s, option.tag}, {u"title"_s, option.title}});
    }
    return options;
}

QString RepeatMenuController::customTitle() const
{
    const auto rule = ruleOf(m_rule);
    // Reading the summary relies on the tag "custom" coming only with a rule present.
    return RepeatMenuChoices::selectionTag(rule) == u"custom" ? rule->summary() : QString();
}

QString RepeatMenuController::selectionTag() const
{
    return RepeatMenuChoices::selectionTag(ruleOf(m_rule));
}

void RepeatMenuController::select(const QString& tag)
{
    // An empty choice means that the tag hands nothing on; the choice of "Never" is present but
    // holds no rule.
    if (const auto choice = RepeatMenuChoices::select(tag, ruleOf(m_rule)))
        Q_EMIT picked(RecordSupport::toVariant(*choice));
}
