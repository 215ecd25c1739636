#pragma once

// The map tile server: its base address is fixed at build time (TOLVAN_TILE_BASE, the
// public OpenStreetMap tile server by default); a tile of zoom z, column x and row y is
// <base>/z/x/y.png. Tiles are fetched without the API credential, through the tile store
// (MediaCache::teselas), which sends the program's User-Agent.

#include <QString>

namespace tolvan {

class ServidorDeTeselas {
public:
    ServidorDeTeselas() = delete;

    static constexpr int kZoom = 16;

    // Scheme, host, optional port and path; no trailing slash.
    static QString base();
    // The address of one tile at zoom 16.
    static QString urlDe(int x, int y);
    // The value of the User-Agent header of tile requests: "Tolvan/2 (+<API base>)".
    static QString agente();
    // The map data's copyright and licence page.
    static QString paginaDeLicencia();

#if defined(TOLVAN_TEST_SEAMS)
    // Points tile requests at another server (a loopback test server). Empty: back to the
    // environment's TOLVAN_PRUEBA_TESELAS when set, else the built-in base.
    static void setBaseParaPruebas(const QString& base);
#endif
};

}  // namespace tolvan
