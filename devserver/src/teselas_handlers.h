#pragma once

// Map tiles drawn on the fly, so that tests and the run script show real maps without the
// public tile server: GET /tiles/<z>/<x>/<y>.png answers a 256 × 256 PNG (land, a grid, a
// river and a few streets, continuous from tile to tile). The server counts the requests
// per tile and keeps the User-Agent each one came with.

#include "route_table.h"

namespace tolvan::devserver {

// Forgets the counts and the User-Agents (the control reset).
void resetTeselas();

// The picture the preview proxy gives for a page's image: 382 × 200 PNG, a gradient whose
// hues come from the address, so that previews of different pages look different.
QByteArray imagenDeVistaPrevia(const QString& direccion);

}  // namespace tolvan::devserver
