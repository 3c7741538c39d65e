/*
 * Holds fixed tables of panes, segments and destinations and answers lookups from them: names,
 * titles, symbols, order and the place a destination leads to. rowOf goes from a case to its row
 * by position, and fromRaw from a row's position back to a case, so each table has to follow its
 * enum, with values counting up from zero. A new case needs a row at the matching position and an
 * entry in the list that the all… functions return.
 */
#include "MacKit/Navigation/PaneMap.h"

#include <array>

namespace tandrel::PaneMap {

namespace {

// raw is the name rawValue gives out and paneFrom reads back, so changing one breaks names stored
// or sent elsewhere. raw and symbol are converted as Latin-1, and only title as UTF-8.
struct PaneRow {
    Pane pane;
    const char* raw;
    const char* title;
    const char* symbol;
};

constexpr std::array<PaneRow, 4> paneRows { {
    { Pane::overview, "overview", "Overview", "house" },
    { Pane::capabilities, "capabilities", "What it can use", "switch.2" },
    { Pane::activity, "activity", "Activity", "list.bullet" },
    { Pane::aiApp, "aiApp", "Your AI agent", "sparkles" },
} };

struct SegmentRow {
    Segment segment;
    const char* raw;
    const char* title;
};

constexpr std::array<SegmentRow, 6> segmentRows { {
    { Segment::apps, "apps", "Apps and Safari" },
    { Segment::appleApps, "appleApps", "Apple apps" },
    { Segment::files, "files", "Files" },
    { Segment::scripts, "scripts", "Scripts" },
    { Segment::control, "control", "Control" },
    { Segment::asksFirst, "asksFirst", "What asks first" },
} };

// segment is empty where the destination is a pane as a whole. Where it is set, it is one of those
// that segments gives for the same pane, and a new row has to keep to that.
struct DestinationRow {
    Destination destination;
    const char* raw;
    Pane pane;
    std::optional<Segment> segment;
};

// A destination's raw name is not always its segment's: agentControl leads to control, and orders
// to asksFirst.
constexpr std::array<DestinationRow, 8> destinationRows { {
    { Destination::overview, "overview", Pane::overview, std::nullopt },
    { Destination::activity, "activity", Pane::activity, std::nullopt },
    { Destination::apps, "apps", Pane::capabilities, Segment::apps },
    { Destination::appleApps, "appleApps", Pane::capabilities, Segment::appleApps },
    { Destination::files, "files", Pane::capabilities, Segment::files },
    { Destination::scripts, "scripts", Pane::capabilities, Segment::scripts },
    { Destination::agentControl, "agentControl", Pane::aiApp, Segment::control },
    { Destination::orders, "orders", Pane::aiApp, Segment::asksFirst },
} };

constexpr std::array<Pane, 4> panes { Pane::overview, Pane::capabilities, Pane::activity, Pane::aiApp };
// segments cuts this list by position, so the order decides the pane: the first four belong to
// capabilities and the rest to aiApp. Another segment for capabilities has to stand before
// control, with the count in segments raised to match.
constexpr std::array<Segment, 6> segmentOrder { Segment::apps, Segment::appleApps, Segment::files, Segment::scripts,
    Segment::control, Segment::asksFirst };
constexpr std::array<Destination, 8> destinations { Destination::overview, Destination::activity, Destination::apps,
    Destination::appleApps, Destination::files, Destination::scripts, Destination::agentControl, Destination::orders };

// The rows are in case order, so a case indexes its row.
template <typename Row, std::size_t N, typename Case>
const Row& rowOf(const std::array<Row, N>& rows, Case value)
{
    // The index is not checked, so value has to be a declared case.
    return rows[static_cast<std::size_t>(value)];
}

// Case stands first so that callers name it and leave Rows to be deduced. The match is exact,
// letter case included: “files” is found at position 2 of segmentRows and gives Segment::files,
// while “Files” gives nothing.
template <typename Case, typename Rows>
std::optional<Case> fromRaw(const Rows& rows, const QString& raw)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (raw == QLatin1String(rows[i].raw))
            return static_cast<Case>(i);
    }
    return std::nullopt;
}

} // namespace

// These spans view arrays that live as long as the program, so callers may keep them.
std::span<const Pane> allPanes() { return panes; }
std::span<const Segment> allSegments() { return segmentOrder; }
std::span<const Destination> allDestinations() { return destinations; }

QString rawValue(Pane pane) { return QString::fromLatin1(rowOf(paneRows, pane).raw); }
QString rawValue(Segment segment) { return QString::fromLatin1(rowOf(segmentRows, segment).raw); }
QString rawValue(Destination destination) { return QString::fromLatin1(rowOf(destinationRows, destination).raw); }

std::optional<Pane> paneFrom(const QString& raw) { return fromRaw<Pane>(paneRows, raw); }
std::optional<Segment> segmentFrom(const QString& raw) { return fromRaw<Segment>(segmentRows, raw); }
std::optional<Destination> destinationFrom(const QString& raw) { return fromRaw<Destination>(destinationRows, raw); }

QString title(Pane pane) { return QString::fromUtf8(rowOf(paneRows, pane).title); }
QString symbol(Pane pane) { return QString::fromLatin1(rowOf(paneRows, pane).symbol); }
QString title(Segment segment) { return QString::fromUtf8(rowOf(segmentRows, segment).title); }

// The result is a view into segmentOrder, empty for a pane without segments.
std::span<const Segment> segments(Pane pane)
{
    switch (pane) {
    case Pane::capabilities:
        return std::span<const Segment>(segmentOrder).first(4);
    case Pane::aiApp:
        return std::span<const Segment>(segmentOrder).subspan(4);
    case Pane::overview:
    case Pane::activity:
        break;
    }
    return {};
}

std::optional<Segment> firstSegment(Pane pane)
{
    const auto list = segments(pane);
    // front on an empty span is undefined, so panes without segments leave here.
    if (list.empty())
        return std::nullopt;
    return list.front();
}

// orders gives aiApp with asksFirst, while activity gives its pane and no segment.
std::pair<Pane, std::optional<Segment>> place(Destination destination)
{
    const DestinationRow& row = rowOf(destinationRows, destination);
    return { row.pane, row.segment };
}

} // namespace tandrel::PaneMap
