#include "MacKit/Navigation/PaneMap.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tandrel;
using namespace tandrel::PaneMap;

namespace {

template <typename T>
std::vector<T> listOf(std::span<const T> span)
{
    return { span.begin(), span.end() };
}

} // namespace

TEST(PaneMap, PanesCarryTheirTitlesSymbolsAndSegmentsInSidebarOrder)
{
    struct Row {
        Pane pane;
        const char* title;
        const char* symbol;
        std::vector<Segment> segments;
        std::optional<Segment> first;
    };
    const std::vector<Row> rows {
        { Pane::overview, "Overview", "house", {}, std::nullopt },
        { Pane::capabilities, "What it can use", "switch.2",
            { Segment::apps, Segment::appleApps, Segment::files, Segment::scripts }, Segment::apps },
        { Pane::activity, "Activity", "list.bullet", {}, std::nullopt },
        { Pane::aiApp, "Your AI agent", "sparkles", { Segment::control, Segment::asksFirst }, Segment::control },
    };
    ASSERT_EQ(listOf(allPanes()).size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(allPanes()[i], row.pane);
        EXPECT_EQ(title(row.pane), QString::fromUtf8(row.title));
        EXPECT_EQ(symbol(row.pane), QLatin1String(row.symbol));
        EXPECT_EQ(listOf(segments(row.pane)), row.segments);
        EXPECT_EQ(firstSegment(row.pane), row.first);
    }
}

TEST(PaneMap, SegmentTitles)
{
    const std::vector<std::pair<Segment, QString>> rows {
        { Segment::apps, "Apps and Safari" }, { Segment::appleApps, "Apple apps" }, { Segment::files, "Files" },
        { Segment::scripts, "Scripts" }, { Segment::control, "Control" }, { Segment::asksFirst, "What asks first" },
    };
    ASSERT_EQ(listOf(allSegments()).size(), rows.size());
    for (const auto& [segment, text] : rows)
        EXPECT_EQ(title(segment), text);
}

TEST(PaneMap, EveryDestinationHasItsPlace)
{
    using Place = std::pair<Pane, std::optional<Segment>>;
    const std::vector<std::pair<Destination, Place>> rows {
        { Destination::overview, { Pane::overview, std::nullopt } },
        { Destination::activity, { Pane::activity, std::nullopt } },
        { Destination::apps, { Pane::capabilities, Segment::apps } },
        { Destination::appleApps, { Pane::capabilities, Segment::appleApps } },
        { Destination::files, { Pane::capabilities, Segment::files } },
        { Destination::scripts, { Pane::capabilities, Segment::scripts } },
        { Destination::agentControl, { Pane::aiApp, Segment::control } },
        { Destination::orders, { Pane::aiApp, Segment::asksFirst } },
    };
    ASSERT_EQ(listOf(allDestinations()).size(), rows.size());
    for (const auto& [destination, where] : rows) {
        SCOPED_TRACE(qPrintable(rawValue(destination)));
        EXPECT_EQ(place(destination), where);
        // A destination's segment always belongs to its pane's picker.
        if (where.second)
            EXPECT_NE(std::ranges::find(segments(where.first), *where.second), segments(where.first).end());
    }
}

TEST(PaneMap, RawValuesRoundTripAndNothingElseConverts)
{
    for (Pane pane : allPanes())
        EXPECT_EQ(paneFrom(rawValue(pane)), pane);
    for (Segment segment : allSegments())
        EXPECT_EQ(segmentFrom(rawValue(segment)), segment);
    for (Destination destination : allDestinations())
        EXPECT_EQ(destinationFrom(rawValue(destination)), destination);

    EXPECT_EQ(rawValue(Pane::aiApp), "aiApp");
    EXPECT_EQ(rawValue(Destination::agentControl), "agentControl");
    // A title, another case, a stray space or the empty text is no raw value.
    for (const QString& text : { QStringLiteral("Overview"), QStringLiteral("overview "), QStringLiteral("OVERVIEW"),
             QStringLiteral("What it can use"), QString() }) {
        SCOPED_TRACE(qPrintable(text));
        EXPECT_FALSE(paneFrom(text));
        EXPECT_FALSE(destinationFrom(text));
    }
    EXPECT_FALSE(segmentFrom(QStringLiteral("Files")));
    EXPECT_FALSE(segmentFrom(QStringLiteral("apps ")));
}
