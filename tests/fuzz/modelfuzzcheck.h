// What the model fuzz targets do with any bytes, for either reader: the whole engine-format
// load. The reader fills the loader's tables; when that succeeds the records are described,
// every node's named vertex set must have been resolved to a record of the tables, and the
// records are assembled into a model and finished as a load finishes it. A model that comes
// back has a top frame; the sanitizers watch everything else.
#pragma once

#include "engine/core/ozmfile.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmloadrecords.h"

#include <cstddef>
#include <cstdint>

template <class Reader> int FuzzModelLoad(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    ozmLoader loader;
    loader.OpenMemory(data, static_cast<int>(size));
    loader.records.keyStep = static_cast<int32_t>(size % 3 + 1);
    Reader reader(loader, loader.records);
    if (reader.Read()) {
        ozmModelDesc desc = ozmDescribeRecords(loader.records);
        (void)desc;
        for (auto* node = loader.records.nodes.head; node; node = node->next)
            if (!node->payload->data.vertexSet.empty() && !node->payload->vertexSet)
                __builtin_trap();
        if (ozmFile* file = loader.AssembleLoadedModel()) {
            if (!file->topFrame)
                __builtin_trap();
            loader.FinishLoad(file, size % 2 ? uint32_t{OZM_LOAD_FRAME_FLAG} : 0u);
            file->Release(true);
        }
    }
    loader.ClearRecords();
    return 0;
}
