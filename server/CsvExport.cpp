#include "server/CsvExport.h"

namespace kestrel::results {

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string ExportCsv(const ResultStore& store)
{
    std::string csv;
    for (const ResultField& field : RESULT_FIELDS)
        csv += std::string(field.name) + ",";
    csv += "receivedAt\r\n";
    store.ForEachRecord([&csv](const StoredRecord& row) {
        for (std::size_t i = 0; i < RESULT_FIELDS.size(); ++i) {
            const FieldValue& value = row.record.values[i];
            if (auto* whole = std::get_if<std::int64_t>(&value))
                csv += std::to_string(*whole);
            else if (auto* decimal = std::get_if<double>(&value))
                csv += FormatDecimal(*decimal);
            else
                csv += CsvField(std::get<std::string>(value));
            csv += ',';
        }
        csv += CsvField(row.receivedAt) + "\r\n";
    });
    return csv;
}

}  // namespace kestrel::results
