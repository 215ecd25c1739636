#pragma once

#include <QString>

namespace tolvan {

// Folder the program's on-demand libraries (its parts) are loaded from: by default the
// folder of the library that holds this code (the data folder beside the program).
QString carpetaDePartes();
void setCarpetaDePartes(const QString& carpeta);

}  // namespace tolvan
