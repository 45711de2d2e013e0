#pragma once

#include <QStringView>

class TaskItem;

/// The smart order of the task lists: late tasks first, then flagged ones, then by the earlier of
/// deadline (noon) and reminder, then newest created first. A strict weak order at any one
/// instant, usable as the "less" of std::sort and std::stable_sort.
bool taskOrder(const TaskItem& a, const TaskItem& b);

/// Text order by Unicode code point (not UTF-16 unit), without case folding or locale.
bool codePointLess(QStringView a, QStringView b);
