#pragma once
// Stored records as CSV (RFC 4180: CRLF line ends, fields with a comma, quote or line break quoted,
// quotes doubled): a header of the 31 field names and receivedAt, then a row per record. Written a
// page of records at a time, so an export of any size costs one page of memory.
#include <string>
#include <string_view>

#include "server/ResultStore.h"

namespace kestrel::results {

// The header line, CRLF included.
std::string CsvHeader();
// Appends one record's row, CRLF included.
void AppendCsvRow(std::string& csv, const StoredRecord& row);

// One text field as it goes in a CSV row. A text a spreadsheet would take for a formula (it starts
// with '=', '+', '-', '@', a tab or a carriage return) is written with a leading apostrophe, so it
// is shown as text and never run.
std::string CsvField(std::string_view text);

}  // namespace kestrel::results
