#pragma once
namespace longshot_tools {
// Registers every engine, module and game type the content may use.
void RegisterContentTypes();
}
