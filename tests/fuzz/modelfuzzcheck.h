// What the model-reader fuzz targets do with any bytes, for either reader: read them as a model
// file, and when that succeeds, describe the records and check that every node's named vertex
// set was resolved to a record of the tables; the records are destroyed with the tables.
#pragma once

#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmloadrecords.h"

#include <cstddef>
#include <cstdint>

template <class Reader> int FuzzModelReader(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    ozmFileReader file;
    file.OpenMemory(data, static_cast<int>(size));
    ozmLoadRecords records;
    records.keyStep = size % 3 + 1;
    Reader reader(file, records);
    if (reader.Read()) {
        ozmModelDesc desc = ozmDescribeRecords(records);
        for (auto* node = records.nodes.head; node; node = node->next) {
            if (!node->payload->data.vertexSet.empty() && !node->payload->vertexSet)
                __builtin_trap();
        }
        (void)desc;
    }
    return 0;
}
