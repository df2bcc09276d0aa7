/*
 * Turns stored records into CSV text. The header and the rows both walk the fields in
 * RESULT_FIELDS order and put receivedAt last, so names and values line up by position.
 */
#include "server/CsvExport.h"

namespace kestrel::results {

std::string CsvField(std::string_view text)
{
    std::string value;
    // The apostrophe goes in before the quoting test, so =1,2 first becomes '=1,2 and is then
    // quoted for its comma.
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        value = "'";
    value.append(text);
    if (value.find_first_of(",\"\r\n") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvHeader()
{
    std::string header;
    for (const ResultField& field : RESULT_FIELDS)
        header += std::string(field.name) + ",";
    return header + "receivedAt\r\n";
}

void AppendCsvRow(std::string& csv, const StoredRecord& row)
{
    for (std::size_t i = 0; i < RESULT_FIELDS.size(); ++i) {
        const FieldValue& value = row.record.values[i];
        // Numbers bypass CsvField, so -5 stays a number and gets no apostrophe.
        if (auto* whole = std::get_if<std::int64_t>(&value))
            csv += std::to_string(*whole);
        else if (auto* decimal = std::get_if<double>(&value))
            csv += FormatDecimal(*decimal);
        else
            csv += CsvField(std::get<std::string>(value));
        csv += ',';
    }
    csv += CsvField(row.receivedAt) + "\r\n";
}

}  // namespace kestrel::results
