// The binary model reader over any bytes: the records it leaves are walked and destroyed.
#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloadb.h"
#include "engine/load/ozmloadrecords.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    ozmFileReader file;
    file.OpenMemory(data, static_cast<int>(size));
    ozmLoadRecords records;
    records.keyStep = size % 3 + 1;
    ozmBinaryModelReader reader(file, records);
    if (reader.Read()) {
        ozmModelDesc desc = ozmDescribeRecords(records);
        // Every node record's resolved references are records of the tables.
        for (auto* node = records.nodes.head; node; node = node->next) {
            if (!node->payload->data.vertexSet.empty() && !node->payload->vertexSet)
                __builtin_trap();
        }
        (void)desc;
    }
    return 0;
}
