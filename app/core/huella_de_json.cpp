/*
 * Reduces a JSON tree to 64 bits by walking it depth first and folding type tags, sizes, keys and
 * values into one running state. Each step mixes what the previous one left, so order counts.
 * Texts go through std::hash, which is only bound to repeat itself within one run, so fingerprints
 * are not for storing.
 */
#include "core/huella_de_json.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <functional>
#include <string_view>

namespace tolvan {

namespace {

// The last step of MurmurHash3's 64-bit hash: a bijection that spreads every input bit.
uint64_t mezclar(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

class Huella {
public:
    void agregar(uint64_t v) { estado_ = mezclar(estado_ ^ v) + 0x9e3779b97f4a7c15ULL; }
    void agregarTexto(std::string_view texto) {
        agregar(texto.size());
        agregar(std::hash<std::string_view>{}(texto));
    }
    uint64_t valor() const { return estado_; }

    void recorrer(const Json& v) {
        // A whole number at or above zero is one value whether it was read (unsigned) or set
        // from an int (signed): the two compare equal, so they mark the same.
        Json::value_t tipo = v.type();
        // Only the tag is changed. An int 5 and an unsigned 5 take different branches below, but
        // both feed 5.
        if (tipo == Json::value_t::number_integer && v.get<Json::number_integer_t>() >= 0)
            tipo = Json::value_t::number_unsigned;
        agregar(static_cast<uint64_t>(tipo));
        switch (v.type()) {
            case Json::value_t::object:
                agregar(v.size());
                for (auto it = v.cbegin(); it != v.cend(); ++it) {
                    agregarTexto(it.key());
                    recorrer(it.value());
                }
                break;
            case Json::value_t::array:
                // The size marks where a list ends: without it [[1],2] and [[1,2]] would feed the
                // same sequence.
                agregar(v.size());
                for (const Json& e : v) recorrer(e);
                break;
            case Json::value_t::string:
                agregarTexto(v.get_ref<const Json::string_t&>());
                break;
            case Json::value_t::boolean:
                agregar(v.get<bool>() ? 1 : 0);
                break;
            case Json::value_t::number_integer:
                // A negative number wraps: -1 feeds the same bits as the largest unsigned value,
                // and only the tag keeps them apart.
                agregar(static_cast<uint64_t>(v.get<Json::number_integer_t>()));
                break;
            case Json::value_t::number_unsigned:
                agregar(v.get<Json::number_unsigned_t>());
                break;
            case Json::value_t::number_float:
                agregar(std::bit_cast<uint64_t>(v.get<Json::number_float_t>()));
                break;
            case Json::value_t::binary: {
                const Json::binary_t& b = v.get_binary();
                agregarTexto(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
                // The added 1 keeps subtype 0 distinct from having no subtype.
                agregar(b.has_subtype() ? b.subtype() + 1 : 0);
                break;
            }
            case Json::value_t::null:
            case Json::value_t::discarded:
                break;
        }
    }

private:
    uint64_t estado_ = 0x243f6a8885a308d3ULL;
};

}  // namespace

uint64_t huellaDeJson(const Json& valor) {
    Huella h;
    h.recorrer(valor);
    return h.valor();
}

}  // namespace tolvan
