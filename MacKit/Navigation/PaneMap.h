#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <utility>

namespace tandrel::PaneMap {

// The main window's sidebar panes, in sidebar order.
enum class Pane { overview, capabilities, activity, aiApp };
// The parts of the panes that have a picker, in picker order within each pane.
enum class Segment { apps, appleApps, files, scripts, control, asksFirst };
// The places a caller can ask the main window to show.
enum class Destination { overview, activity, apps, appleApps, files, scripts, agentControl, orders };

std::span<const Pane> allPanes();
std::span<const Segment> allSegments();
std::span<const Destination> allDestinations();

// Raw values are the case names; any other text, a title or a stray space included, gives none.
QString rawValue(Pane pane);
QString rawValue(Segment segment);
QString rawValue(Destination destination);
std::optional<Pane> paneFrom(const QString& raw);
std::optional<Segment> segmentFrom(const QString& raw);
std::optional<Destination> destinationFrom(const QString& raw);

QString title(Pane pane);
// The system symbol of the pane's sidebar row.
QString symbol(Pane pane);
QString title(Segment segment);
// In picker order; empty for a pane without a picker.
std::span<const Segment> segments(Pane pane);
std::optional<Segment> firstSegment(Pane pane);
// The pane and, where there is one, the segment that shows the destination.
std::pair<Pane, std::optional<Segment>> place(Destination destination);

} // namespace tandrel::PaneMap
