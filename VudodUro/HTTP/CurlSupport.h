#pragma once
// What every libcurl user of the voice side shares.
namespace VudodUro {

// Sets libcurl up once for the process; safe to call from any thread, any number of times.
void initialiseCurl();

} // namespace VudodUro
