#pragma once

// The tool from its start to its end, once the application object exists; the exit code.
int RunRegistrationTool();
