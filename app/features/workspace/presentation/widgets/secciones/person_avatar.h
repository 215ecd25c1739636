#pragma once

// `_PersonAvatar`: a person's avatar at a radius, inside a ring in the colour of the option
// the others see, made legible on the page's background. The ring and its gap lie outside the
// picture's radius, so the widget is 2 × (radius + gap + ring) square.

#include "features/workspace/domain/models/availability.h"

#include <QColor>

#include <optional>

class QWidget;

namespace tolvan {

class UserAvatar;
struct DatosDeAvatar;
struct TolvanColors;

struct AnilloDeAvatar {
    double ancho = 2.5;
    double espacio = 3;
};

// `availabilityColor` of the option (the secondary text colour without a valid one) made
// legible on `sobre`, the page's background when none.
QColor colorDeAnillo(const TolvanColors& colores, const AvailabilityOption& opcion,
                     const std::optional<QColor>& sobre = std::nullopt);

// What such an avatar shows: `persona`'s photo or initial with a ring of `opcion`'s colour,
// the picture at `radio`.
DatosDeAvatar datosConAnillo(const AvailabilityPerson& persona, const AvailabilityOption& opcion, double radio,
                             AnilloDeAvatar anillo, const TolvanColors& colores);
// The avatar of `persona` with a ring of `opcion`'s colour, the picture at `radio`.
UserAvatar* avatarConAnillo(const AvailabilityPerson& persona, const AvailabilityOption& opcion, double radio,
                            AnilloDeAvatar anillo, QWidget* parent);

// `_PersonAvatar`: the ring 2.5 wide with a gap of 3.
// NOLINTNEXTLINE(readability-identifier-naming): named as the avatar it builds
UserAvatar* _PersonAvatar(const AvailabilityPerson& persona, const AvailabilityOption& opcion, double radio,
                          QWidget* parent);

}  // namespace tolvan
