#include "core/huella_de_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

using tolvan::huellaDeJson;
using tolvan::Json;

namespace {

Json mensaje() {
    return Json::parse(R"({"id":"m7","text":"hola","createdAtMs":1700,"edited":false,
        "reactions":[{"emoji":"👍","count":2,"users":["u-ana","u-beto"]}],
        "replyTo":{"id":"m3","text":"¿vienes?"},"uploadProgress":0.5,"mentions":[]})");
}

// A message map and the same map with one thing changed, as live events change them: each
// change gives another fingerprint, and a copy made apart gives the same one.
TEST(HuellaDeJson, CadaCambioDaOtraHuella) {
    const Json base = mensaje();
    EXPECT_EQ(huellaDeJson(base), huellaDeJson(mensaje()));
    struct Caso {
        const char* nombre;
        void (*cambiar)(Json&);
    };
    const Caso casos[] = {
        {"a text", [](Json& m) { m["text"] = "hola!"; }},
        {"a flag", [](Json& m) { m["edited"] = true; }},
        {"a nested count", [](Json& m) { m["reactions"][0]["count"] = 3; }},
        {"a nested list grows", [](Json& m) { m["reactions"][0]["users"].push_back("u-cata"); }},
        {"two list items swap", [](Json& m) { std::swap(m["reactions"][0]["users"][0], m["reactions"][0]["users"][1]); }},
        {"a key added", [](Json& m) { m["starred"] = true; }},
        {"a key removed", [](Json& m) { m.erase("replyTo"); }},
        {"a null added", [](Json& m) { m["deleted"] = nullptr; }},
        {"a number becomes its text", [](Json& m) { m["createdAtMs"] = "1700"; }},
        {"false becomes 0", [](Json& m) { m["edited"] = 0; }},
        {"an empty list becomes an empty map", [](Json& m) { m["mentions"] = Json::object(); }},
        {"a float", [](Json& m) { m["uploadProgress"] = 0.75; }},
        {"text moved between two keys", [](Json& m) {
             m["replyTo"]["text"] = "hola";
             m["text"] = "¿vienes?";
         }},
    };
    for (const Caso& caso : casos) {
        Json cambiado = base;
        caso.cambiar(cambiado);
        ASSERT_NE(cambiado, base) << caso.nombre;
        EXPECT_NE(huellaDeJson(cambiado), huellaDeJson(base)) << caso.nombre;
    }
    // Equal maps mark the same: a count read from the wire (unsigned) and one set from an int.
    Json leido = Json::parse(R"({"count": 3})");
    Json puesto = Json::object();
    puesto["count"] = 3;
    ASSERT_EQ(leido, puesto);
    EXPECT_EQ(huellaDeJson(leido), huellaDeJson(puesto));
    // Negative numbers stay apart from the unsigned ones with the same bits.
    EXPECT_NE(huellaDeJson(Json{{"count", -1}}), huellaDeJson(Json{{"count", std::numeric_limits<uint64_t>::max()}}));
}

}  // namespace
