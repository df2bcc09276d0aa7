#pragma once
// The results page: the list of simulations (one per TestRunId) and, for one of them, charts by
// level over its test runs and the settings it ran with. One self-contained HTML document; every text that came from a record is escaped.
#include <optional>
#include <string>
#include <vector>

#include "server/ResultStore.h"

namespace kestrel::results {

// runs: every TestRunId, latest first. chosenRunId: the run to show (none when the store is
// empty). records: the chosen run's records in order of arrival; empty means it has none.
std::string RenderDashboard(const std::vector<RunSummary>& runs, const std::optional<std::string>& chosenRunId,
    const std::vector<StoredRecord>& records);

}  // namespace kestrel::results
