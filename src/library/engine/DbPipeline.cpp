// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/DbPipeline.h"

#include "library/engine/PgConnection.h"
#include "library/engine/PgPipeline.h"

DbPipeline::~DbPipeline() = default;

// Only a PgConnection is offered a pipeline, built on that connection; every other connection
// yields null.
std::unique_ptr<DbPipeline> DbPipeline::For(DbConnection& db) {
    if (auto* server = dynamic_cast<PgConnection*>(&db))
        return std::make_unique<PgPipeline>(*server);
    return nullptr;
}
