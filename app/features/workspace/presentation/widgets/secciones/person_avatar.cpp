/*
 * Turns a person and a status option into the data of a ringed avatar, or into the widget itself.
 * The widget builders also go through datosConAnillo, so an avatar painted from the data and one
 * shown as a widget have the same ring.
 */
#include "features/workspace/presentation/widgets/secciones/person_avatar.h"

#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/tolvan_colors.h"

namespace tolvan {

QColor colorDeAnillo(const TolvanColors& colores, const AvailabilityOption& opcion,
                     const std::optional<QColor>& sobre) {
    const std::optional<uint32_t> argb = opcion.argb();
    // fromRgba keeps the option's alpha, which fromRgb would drop.
    return colores.legible(argb ? QColor::fromRgba(*argb) : colores.textoSecundario, sobre.value_or(colores.fondo));
}

DatosDeAvatar datosConAnillo(const AvailabilityPerson& persona, const AvailabilityOption& opcion, double radio,
                             AnilloDeAvatar anillo, const TolvanColors& colores) {
    DatosDeAvatar datos;
    datos.imageUrl = ApiConfig::mediaUrl(persona.avatarUrl);
    datos.inicial = UserAvatar::inicialDe(persona.name);
    // The data's radius is the outer one: a picture of 12 with a gap of 1.5 and a ring of 2 gives
    // 15.5, a square of 31.
    datos.radius = radio + anillo.espacio + anillo.ancho;
    datos.anchoDeAnillo = anillo.ancho;
    datos.espacioDeAnillo = anillo.espacio;
    datos.statusColor = colorDeAnillo(colores, opcion);
    return datos;
}

UserAvatar* avatarConAnillo(const AvailabilityPerson& persona, const AvailabilityOption& opcion, double radio,
                            AnilloDeAvatar anillo, QWidget* parent) {
    return new UserAvatar(datosConAnillo(persona, opcion, radio, anillo, TolvanColorsX::colors(parent)), parent);
}

UserAvatar* _PersonAvatar(const AvailabilityPerson& persona, const AvailabilityOption& opcion, double radio,
                          QWidget* parent) {
    return avatarConAnillo(persona, opcion, radio, AnilloDeAvatar{}, parent);
}

}  // namespace tolvan
