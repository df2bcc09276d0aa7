#pragma once
// Every stored record as CSV (RFC 4180: CRLF line ends, fields with a comma, quote or line break
// quoted, quotes doubled): a header of the 31 field names and receivedAt, then a row per record.
#include <string>
#include <string_view>

#include "server/ResultStore.h"

namespace kestrel::results {

std::string ExportCsv(const ResultStore& store);

// One field as it goes in a CSV row.
std::string CsvField(std::string_view text);

}  // namespace kestrel::results
