#include "cli/Invocation.h"

#include "cli/CommandLine.h"

int Invocation::Refuse(const QString& message) const { return CommandLine::Refuse(err, message); }
