#pragma once

// The zoom rules of the PDF viewer: the stops that zoom in and out step through, the
// fit-width zoom and when the document counts as shown at its width, what a double tap
// does, and when a resize keeps the page width. Pure: the viewer feeds in its layout.

#include <optional>
#include <vector>

namespace tolvan {

inline constexpr double kZoomMaximoPdf = 8.0;

// The ascending zoom stops for the fit zooms (in order) and the minimum zoom.
std::vector<double> pasosDeZoom(const std::vector<double>& ajustes, double minimo);

// The next stop above `actual` (the top stop when there is none above).
double pasoSiguiente(const std::vector<double>& pasos, double actual);
// The next stop below `actual` (the lowest stop when there is none below).
double pasoAnterior(const std::vector<double>& pasos, double actual);

// View width over document width, clamped into [minimo, 8]; none without a document width.
std::optional<double> anchoDeAjuste(std::optional<double> anchoDeVista, std::optional<double> anchoDelDocumento,
                                    double minimo);

// Whether `actual` is within 2 % of the fit-width zoom.
bool estaAjustado(double actual, std::optional<double> ajuste);

// What a double tap does: zoom about the tap to `zoom`, or fit the width again.
struct DobleToqueDePdf {
    bool ajustarAlAncho = false;
    double zoom = 0;
};
std::optional<DobleToqueDePdf> dobleToqueDePdf(double actual, std::optional<double> ajuste,
                                               const std::vector<double>& pasos);

// Whether a document shown at the old view's width should be refitted after a resize.
bool reajustarAlCambiarTamano(double anchoViejo, double anchoDelDocumento, double actual);

}  // namespace tolvan
