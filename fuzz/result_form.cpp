// A report posted to the results server: any body is read into a record or refused with a reason,
// and a record that is taken goes into a CSV row without breaking it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/CsvExport.h"
#include "server/ResultForm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrel::results;
    std::string body(reinterpret_cast<const char*>(data), size);
    FormReading reading = ReadResultForm(ParseUrlEncoded(body));
    if (reading.record.has_value() == !reading.error.empty())
        std::abort();
    if (!reading.record)
        return 0;
    if (reading.record->Whole(FieldIndex("level")) < 1)
        std::abort();
    const std::string& id = reading.record->Text(FieldIndex("TestRunId"));
    if (id.empty() || id.find('\0') != std::string::npos)
        std::abort();
    StoredRecord row{1, "2026-01-01T00:00:00.000Z", *reading.record};
    std::string csv;
    AppendCsvRow(csv, row);
    std::string field = CsvField(id);
    if (std::string("=+-@\t\r").find(field[field[0] == '"' ? 1 : 0]) != std::string::npos)
        std::abort();  // a formula would run in a spreadsheet
    return 0;
}
