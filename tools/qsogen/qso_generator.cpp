// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/qsogen/qso_generator.h"

#include "text/call_signs.h"

#include <cstdio>
#include <set>
#include <span>
#include <vector>

namespace tavik {

// Any seed will do, zero included, because nextQsoRandom changes the state before using it.
QsoRandom seedQsoRandom(std::uint64_t seed) {
    return QsoRandom{seed};
}

// This is the SplitMix64 generator. The state only moves on by a fixed odd step, so it passes
// through all 2^64 values before repeating; the shifts and multiplications then scramble a copy of
// it. Changing a constant, or adding a draw anywhere in this file, changes the text that a given
// seed yields from there on.
std::uint64_t nextQsoRandom(QsoRandom& random) {
    random.state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = random.state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Yields 0 to bound - 1, so a bound of 100 gives 0 to 99. The bound must not be zero, as the
// remainder would then be undefined. The slight favour to low values is negligible for the small
// bounds used here.
std::uint32_t qsoRandomBelow(QsoRandom& random, std::uint32_t bound) {
    return static_cast<std::uint32_t>(nextQsoRandom(random) % bound);
}

namespace {

using Words = std::span<const char* const>;

// A place a station can be: its name as sent, its call area digit ('\0' when any digit
// serves) and its CQ zone.
struct City {
    // A state or province follows a comma and a space, as in "BOSTON, MA". exchangeOf splits the
    // name there, so a name without that separator counts as having no state.
    const char* name;
    char area;
    int zone;
};

// A region: its call area (the prefixes and the length of the suffix, text/call_signs.h, in
// the same order) and what its stations say.
struct Region {
    // Must equal the region's own position in kRegions, because pickRegion uses the index of a
    // drawn call area directly as an index into that table.
    std::size_t area;  // of callAreas()
    std::span<const City> cities;
    Words names;
    bool imperial;       // Fahrenheit and feet
    bool sendsState;     // the city names a state or province the contests ask for
    bool portableDigit;  // abroad it signs "W6/..." rather than "DL/..."
    // The reference returned points into the shared call area table, so prefixes and call signs
    // come from the same entry.
    const CallArea& calls() const { return callAreas()[area]; }
};

constexpr const char* kEnglishNames[] = {
    "JOHN", "BOB",  "BILL", "JIM",  "MIKE",  "TOM",   "DAVE",  "STEVE", "JOE",   "DAN",
    "RON",  "DON",  "RICH", "PAUL", "MARK",  "GARY",  "FRANK", "KEN",   "LARRY", "JEFF",
    "ED",   "AL",   "RAY",  "ART",  "BEN",   "CARL",  "CHUCK", "DOUG",  "FRED",  "GEORGE",
    "HANK", "JACK", "MATT", "NICK", "PETE",  "PHIL",  "ROGER", "SAM",   "TED",   "WALT",
    "ANN",  "MARY", "SUE",  "JANE", "LINDA", "KAREN", "CAROL", "BETH",  "KATE",  "RUTH"};
constexpr const char* kGermanNames[] = {"HANS",  "KLAUS",  "JUERGEN", "WOLFGANG", "DIETER",
                                        "UWE",   "HORST",  "WERNER",  "HELMUT",   "PETER",
                                        "FRANZ", "THOMAS", "STEFAN",  "MICHAEL",  "ANDREAS",
                                        "JOERG", "BERND",  "RALF",    "GABI",     "MONIKA"};
constexpr const char* kFrenchNames[] = {"JEAN", "PIERRE", "JACQUES",  "MICHEL", "ALAIN", "LUC",
                                        "YVES", "MARC",   "PHILIPPE", "DENIS",  "SYLVIE"};
constexpr const char* kItalianNames[] = {"PAOLO", "MARCO", "LUCA",    "GIANNI",  "FRANCO",
                                         "MARIO", "LUIGI", "ROBERTO", "GIORGIO", "ANNA"};
constexpr const char* kSpanishNames[] = {"CARLOS", "JOSE",    "JUAN",   "PEDRO", "MANUEL",
                                         "PACO",   "ANTONIO", "MIGUEL", "LUIS",  "CARMEN"};
constexpr const char* kDutchNames[] = {"JAN",  "PIET", "KEES", "HENK", "WIM",
                                       "JOOP", "RUUD", "BART", "ANKE"};
constexpr const char* kNordicNames[] = {"LARS",  "OLE",  "NILS",   "SVEN",  "ERIK",
                                        "BJORN", "KNUT", "ANDERS", "INGRID"};
constexpr const char* kFinnishNames[] = {"JUHA",  "PEKKA", "TIMO", "ARI",
                                         "MATTI", "KARI",  "JARI", "HANNU"};
constexpr const char* kSlavicNames[] = {"JAN",   "PIOTR", "ANDRZEJ", "TOMAS",  "JIRI",
                                        "KAREL", "PAVEL", "MAREK",   "ZDENEK", "VACLAV"};
constexpr const char* kRussianNames[] = {"IVAN",  "IGOR", "OLEG", "SERGEI", "YURI",
                                         "BORIS", "VLAD", "ALEX", "DIMA",   "VICTOR"};
constexpr const char* kJapaneseNames[] = {"TAKESHI", "HIRO",  "KENJI", "YOSHI", "TARO",
                                          "MASA",    "AKIRA", "KAZU",  "SHIN"};
constexpr const char* kPortugueseNames[] = {"JOAO",   "PAULO",   "CARLOS", "JOSE",
                                            "MARCOS", "ANTONIO", "RUI",    "FABIO"};
constexpr const char* kIrishNames[] = {"SEAN", "LIAM", "PAT", "DECLAN", "EAMON", "KIERAN", "NIALL"};

// Digit and zone are given city by city because neither follows from the other: Nashville has
// digit 4 and zone 4, while Atlanta has digit 4 and zone 5. The two letters after the comma are
// sent as the contest exchange.
constexpr City kUsCities[] = {
    {"BOSTON, MA", '1', 5},      {"HARTFORD, CT", '1', 5},       {"PORTLAND, ME", '1', 5},
    {"BURLINGTON, VT", '1', 5},  {"NEW YORK, NY", '2', 5},       {"BUFFALO, NY", '2', 5},
    {"NEWARK, NJ", '2', 5},      {"PHILADELPHIA, PA", '3', 5},   {"PITTSBURGH, PA", '3', 5},
    {"BALTIMORE, MD", '3', 5},   {"ATLANTA, GA", '4', 5},        {"MIAMI, FL", '4', 5},
    {"NASHVILLE, TN", '4', 4},   {"CHARLOTTE, NC", '4', 5},      {"RICHMOND, VA", '4', 5},
    {"DALLAS, TX", '5', 4},      {"HOUSTON, TX", '5', 4},        {"AUSTIN, TX", '5', 4},
    {"TULSA, OK", '5', 4},       {"ALBUQUERQUE, NM", '5', 4},    {"NEW ORLEANS, LA", '5', 4},
    {"LOS ANGELES, CA", '6', 3}, {"SAN DIEGO, CA", '6', 3},      {"SACRAMENTO, CA", '6', 3},
    {"SEATTLE, WA", '7', 3},     {"PORTLAND, OR", '7', 3},       {"BOISE, ID", '7', 3},
    {"PHOENIX, AZ", '7', 3},     {"SALT LAKE CITY, UT", '7', 3}, {"RENO, NV", '7', 3},
    {"DETROIT, MI", '8', 4},     {"CLEVELAND, OH", '8', 4},      {"COLUMBUS, OH", '8', 4},
    {"CHICAGO, IL", '9', 4},     {"MILWAUKEE, WI", '9', 4},      {"INDIANAPOLIS, IN", '9', 4},
    {"DENVER, CO", '0', 4},      {"OMAHA, NE", '0', 4},          {"MINNEAPOLIS, MN", '0', 4},
    {"DES MOINES, IA", '0', 4},  {"WICHITA, KS", '0', 4},        {"ST LOUIS, MO", '0', 4}};

constexpr City kCanadaCities[] = {
    {"HALIFAX, NS", '1', 5},   {"MONTREAL, QC", '2', 2}, {"QUEBEC, QC", '2', 2},
    {"TORONTO, ON", '3', 4},   {"OTTAWA, ON", '3', 4},   {"WINNIPEG, MB", '4', 4},
    {"REGINA, SK", '5', 4},    {"CALGARY, AB", '6', 4},  {"EDMONTON, AB", '6', 4},
    {"VANCOUVER, BC", '7', 3}, {"VICTORIA, BC", '7', 3}};

// No digit is tied to these cities, hence '\0', which leaves the choice to callSignIn. The names
// have no comma, so exchangeOf falls back to power or prefix for them.
constexpr City kEnglandCities[] = {{"LONDON", '\0', 14},    {"MANCHESTER", '\0', 14},
                                   {"BRISTOL", '\0', 14},   {"LEEDS", '\0', 14},
                                   {"YORK", '\0', 14},      {"OXFORD", '\0', 14},
                                   {"CAMBRIDGE", '\0', 14}, {"LIVERPOOL", '\0', 14},
                                   {"NORWICH", '\0', 14},   {"EXETER", '\0', 14}};

constexpr City kScotlandCities[] = {{"EDINBURGH", '\0', 14},
                                    {"GLASGOW", '\0', 14},
                                    {"ABERDEEN", '\0', 14},
                                    {"INVERNESS", '\0', 14}};

constexpr City kIrelandCities[] = {
    {"DUBLIN", '\0', 14}, {"CORK", '\0', 14}, {"GALWAY", '\0', 14}, {"LIMERICK", '\0', 14}};

constexpr City kGermanyCities[] = {
    {"BERLIN", '\0', 14},    {"HAMBURG", '\0', 14},   {"MUNICH", '\0', 14},   {"COLOGNE", '\0', 14},
    {"FRANKFURT", '\0', 14}, {"STUTTGART", '\0', 14}, {"DRESDEN", '\0', 14},  {"LEIPZIG", '\0', 14},
    {"HANOVER", '\0', 14},   {"BREMEN", '\0', 14},    {"NUREMBERG", '\0', 14}};

constexpr City kFranceCities[] = {{"PARIS", '\0', 14},     {"LYON", '\0', 14},
                                  {"MARSEILLE", '\0', 14}, {"TOULOUSE", '\0', 14},
                                  {"BORDEAUX", '\0', 14},  {"NANTES", '\0', 14},
                                  {"LILLE", '\0', 14},     {"STRASBOURG", '\0', 14}};

constexpr City kItalyCities[] = {{"ROME", '0', 15},   {"MILAN", '2', 15},    {"TURIN", '1', 15},
                                 {"NAPLES", '8', 15}, {"FLORENCE", '5', 15}, {"BOLOGNA", '4', 15},
                                 {"GENOA", '1', 15},  {"VENICE", '3', 15},   {"PALERMO", '9', 15}};

constexpr City kSpainCities[] = {
    {"MADRID", '4', 14}, {"BARCELONA", '3', 14}, {"VALENCIA", '5', 14}, {"SEVILLE", '7', 14},
    {"BILBAO", '2', 14}, {"MALAGA", '7', 14},    {"ZARAGOZA", '2', 14}};

constexpr City kNetherlandsCities[] = {{"AMSTERDAM", '\0', 14}, {"ROTTERDAM", '\0', 14},
                                       {"UTRECHT", '\0', 14},   {"EINDHOVEN", '\0', 14},
                                       {"GRONINGEN", '\0', 14}, {"THE HAGUE", '\0', 14}};

constexpr City kBelgiumCities[] = {
    {"BRUSSELS", '\0', 14}, {"ANTWERP", '\0', 14}, {"GHENT", '\0', 14}, {"LIEGE", '\0', 14}};

constexpr City kSwitzerlandCities[] = {
    {"ZURICH", '\0', 14}, {"BERN", '\0', 14}, {"GENEVA", '\0', 14}, {"BASEL", '\0', 14}};

constexpr City kAustriaCities[] = {{"VIENNA", '1', 15},
                                   {"GRAZ", '6', 15},
                                   {"LINZ", '5', 15},
                                   {"SALZBURG", '2', 15},
                                   {"INNSBRUCK", '7', 15}};

constexpr City kSwedenCities[] = {
    {"STOCKHOLM", '0', 14}, {"GOTHENBURG", '6', 14}, {"MALMO", '7', 14}, {"UPPSALA", '5', 14}};

constexpr City kFinlandCities[] = {
    {"HELSINKI", '2', 15}, {"TAMPERE", '3', 15}, {"TURKU", '1', 15}, {"OULU", '8', 15}};

constexpr City kCzechCities[] = {
    {"PRAGUE", '1', 15}, {"BRNO", '2', 15}, {"OSTRAVA", '2', 15}, {"PLZEN", '1', 15}};

constexpr City kPolandCities[] = {{"WARSAW", '5', 15},
                                  {"KRAKOW", '9', 15},
                                  {"GDANSK", '2', 15},
                                  {"POZNAN", '3', 15},
                                  {"WROCLAW", '6', 15}};

// Two cities can share a digit and differ in zone, as Novosibirsk (18) and Omsk (17) do, so the
// zone has to stay in the city's entry.
constexpr City kRussiaCities[] = {{"MOSCOW", '3', 16},      {"ST PETERSBURG", '1', 16},
                                  {"KAZAN", '4', 16},       {"SAMARA", '4', 16},
                                  {"NOVOSIBIRSK", '9', 18}, {"OMSK", '9', 17}};

constexpr City kJapanCities[] = {
    {"TOKYO", '1', 25},   {"YOKOHAMA", '1', 25}, {"OSAKA", '3', 25},
    {"KYOTO", '3', 25},   {"NAGOYA", '2', 25},   {"SAPPORO", '8', 25},
    {"FUKUOKA", '6', 25}, {"SENDAI", '7', 25},   {"HIROSHIMA", '4', 25}};

constexpr City kAustraliaCities[] = {
    {"SYDNEY", '2', 30}, {"MELBOURNE", '3', 30}, {"BRISBANE", '4', 30}, {"ADELAIDE", '5', 30},
    {"PERTH", '6', 29},  {"HOBART", '7', 30},    {"DARWIN", '8', 29},   {"CANBERRA", '1', 30}};

constexpr City kNewZealandCities[] = {{"AUCKLAND", '1', 32},
                                      {"WELLINGTON", '2', 32},
                                      {"CHRISTCHURCH", '3', 32},
                                      {"DUNEDIN", '4', 32}};

constexpr City kBrazilCities[] = {{"SAO PAULO", '2', 11},
                                  {"RIO DE JANEIRO", '1', 11},
                                  {"CURITIBA", '5', 11},
                                  {"RECIFE", '7', 11}};

constexpr City kArgentinaCities[] = {
    {"BUENOS AIRES", '1', 13}, {"CORDOBA", '3', 13}, {"ROSARIO", '2', 13}, {"MENDOZA", '3', 13}};

constexpr City kSouthAfricaCities[] = {
    {"CAPE TOWN", '1', 38}, {"JOHANNESBURG", '6', 38}, {"DURBAN", '5', 38}, {"PRETORIA", '6', 38}};

// The first number of each row repeats its position, 0 to 23, and the rows follow the order of
// callAreas(). A region inserted in the middle shifts every later one, so both tables and these
// numbers must change together. The name lists may be shared between regions.
constexpr Region kRegions[] = {
    {0, kUsCities, kEnglishNames, true, true, true},
    {1, kCanadaCities, kEnglishNames, false, true, true},
    {2, kEnglandCities, kEnglishNames, false, false, false},
    {3, kScotlandCities, kEnglishNames, false, false, false},
    {4, kIrelandCities, kIrishNames, false, false, false},
    {5, kGermanyCities, kGermanNames, false, false, false},
    {6, kFranceCities, kFrenchNames, false, false, false},
    {7, kItalyCities, kItalianNames, false, false, false},
    {8, kSpainCities, kSpanishNames, false, false, false},
    {9, kNetherlandsCities, kDutchNames, false, false, false},
    {10, kBelgiumCities, kDutchNames, false, false, false},
    {11, kSwitzerlandCities, kGermanNames, false, false, false},
    {12, kAustriaCities, kGermanNames, false, false, false},
    {13, kSwedenCities, kNordicNames, false, false, false},
    {14, kFinlandCities, kFinnishNames, false, false, false},
    {15, kCzechCities, kSlavicNames, false, false, false},
    {16, kPolandCities, kSlavicNames, false, false, false},
    {17, kRussiaCities, kRussianNames, false, false, false},
    {18, kJapanCities, kJapaneseNames, false, false, true},
    {19, kAustraliaCities, kEnglishNames, false, false, true},
    {20, kNewZealandCities, kEnglishNames, false, false, true},
    {21, kBrazilCities, kPortugueseNames, false, false, false},
    {22, kArgentinaCities, kSpanishNames, false, false, false},
    {23, kSouthAfricaCities, kEnglishNames, false, false, false},
};

struct Rig {
    const char* name;
    // The normal power of a station with this rig. From 100 watts up, makeStation may raise or
    // lower it; smaller rigs keep this figure.
    int maxWatts;
};

constexpr Rig kRigs[] = {{"IC-7300", 100},
                         {"IC-7610", 100},
                         {"IC-705", 10},
                         {"IC-718", 100},
                         {"FT-991A", 100},
                         {"FT-DX10", 100},
                         {"FT-891", 100},
                         {"FT-817", 5},
                         {"FT-818", 6},
                         {"TS-590SG", 100},
                         {"TS-890S", 100},
                         {"TS-2000", 100},
                         {"K3", 100},
                         {"K3S", 100},
                         {"K4", 100},
                         {"KX2", 10},
                         {"KX3", 10},
                         {"ELECRAFT K2", 15},
                         {"QCX MINI", 5},
                         {"HOMEBREW", 5},
                         {"HW-101", 100},
                         {"DRAKE TR-4", 100},
                         {"TEN-TEC EAGLE", 100},
                         {"FLEX 6400", 100}};

struct Antenna {
    const char* name;
    // False for antennas that are described without a height, such as a loop in an attic;
    // describeAntenna then skips the height and its draws.
    bool hasHeight;
};

constexpr Antenna kAntennas[] = {
    {"DIPOLE", true},        {"INV V", true},      {"G5RV", true},
    {"END FED WIRE", true},  {"EFHW", true},       {"WINDOM", true},
    {"LONG WIRE", true},     {"DELTA LOOP", true}, {"3 EL YAGI", true},
    {"4 EL YAGI", true},     {"HEXBEAM", true},    {"VERTICAL", false},
    {"GROUND PLANE", false}, {"MAG LOOP", false},  {"HF6V VERTICAL", false},
    {"LOOP IN ATTIC", false}};

struct Weather {
    const char* name;
    // The bounds are in Celsius for every region and both can be drawn. describeWeather converts
    // the drawn value, so a new kind of weather needs no Fahrenheit figures, but its minimum must
    // not exceed its maximum.
    int minCelsius;
    int maxCelsius;
};

constexpr Weather kWeather[] = {
    {"SUNNY", 15, 32},         {"CLOUDY", 5, 22},         {"RAIN", 4, 18},
    {"OVERCAST", 3, 20},       {"SNOW", -15, 1},          {"FOG", 0, 12},
    {"WINDY", 2, 20},          {"CLEAR ES COLD", -10, 5}, {"HOT ES HUMID", 26, 38},
    {"THUNDERSTORMS", 18, 30}, {"DRIZZLE", 6, 15},        {"FINE", 12, 26}};

constexpr const char* kJobs[] = {"ENGINEER", "TEACHER", "FARMER",       "DOCTOR",
                                 "NURSE",    "PILOT",   "ELECTRICIAN",  "PROGRAMMER",
                                 "MECHANIC", "CHEMIST", "TRUCK DRIVER", "LIBRARIAN"};

// Licence years are reckoned from this constant and not from the clock, so a seed gives the same
// text whatever the date. Raising it moves the years in the generated files.
constexpr int kThisYear = 2024;

// The draw is 0 to 99, so 0 percent never succeeds and 100 always does. Each call uses up one
// draw, whatever the outcome.
bool chance(QsoRandom& random, std::uint32_t percent) {
    return qsoRandomBelow(random, 100) < percent;
}

// Both ends are included: for -15 and 1 the bound is 17, the draw 0 to 16 and the result -15 to 1.
// low must not be above high, or the bound becomes zero or wraps round to a huge number.
int between(QsoRandom& random, int low, int high) {
    return low +
           static_cast<int>(qsoRandomBelow(random, static_cast<std::uint32_t>(high - low + 1)));
}

// Each entry is equally likely, so a list gives a phrase more weight by repeating it, and leaves a
// phrase out at times by holding empty strings. The list must not be empty.
const char* pick(QsoRandom& random, Words words) {
    return words[qsoRandomBelow(random, static_cast<std::uint32_t>(words.size()))];
}

// The element type has to be written out at the call, as in pickOne<Weather>, because a span
// parameter cannot be deduced from a plain array. The result refers to the table's own element, so
// it stays valid as long as the table does.
template <typename T>
const T& pickOne(QsoRandom& random, std::span<const T> items) {
    return items[qsoRandomBelow(random, static_cast<std::uint32_t>(items.size()))];
}

std::string number(int value) {
    return std::to_string(value);
}

std::string join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) {
        // Skipping empty parts lets callers pass an optional phrase as "" without doubling the
        // separator: "A", "" and "B" joined by " = " give "A = B".
        if (part.empty()) continue;
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

// The area is drawn through this file's own generator, so the seed decides it too. The index that
// comes back selects the row in kRegions, which is why the rows must keep the order of the call
// areas.
const Region& pickRegion(QsoRandom& random) {
    return kRegions[pickCallArea([&random](std::uint32_t n) { return qsoRandomBelow(random, n); })];
}

// Passes on the city's digit so that the call agrees with the place the station names in its
// overs; '\0' leaves the digit open.
std::string makeCall(QsoRandom& random, const Region& region, const City& city) {
    return callSignIn(region.calls(), city.area,
                      [&random](std::uint32_t n) { return qsoRandomBelow(random, n); });
}

// Everything one operator may say, drawn once and then kept, so that the facts agree from one over
// to the next. region and city point into the constant tables, so a Station can be copied freely
// and the pointers stay valid.
struct Station {
    const Region* region;
    const City* city;
    std::string call;
    std::string name;
    std::string rig;
    int watts;
    std::string antenna;
    std::string weather;
    int age;
    std::string job;
    int licensedSince;
};

std::string describeWeather(QsoRandom& random, const Region& region) {
    const Weather& weather = pickOne<Weather>(random, kWeather);
    const int celsius = between(random, weather.minCelsius, weather.maxCelsius);
    // Whole-number arithmetic: 15 C gives 135 / 5 + 32 = 59 F. Division rounds towards zero, so -3
    // C gives -27 / 5 = -5 and then 27 F.
    const std::string temperature =
        region.imperial ? number(celsius * 9 / 5 + 32) + " F" : number(celsius) + " C";
    switch (qsoRandomBelow(random, 3)) {
        case 0:
            return std::string("WX ") + weather.name + " ES " + temperature;
        case 1:
            return std::string("WX HR ") + weather.name + ", TEMP " + temperature;
        default:
            return std::string("WX IS ") + weather.name + " TEMP " + temperature;
    }
}

std::string describeAntenna(QsoRandom& random, const Region& region) {
    const Antenna& antenna = pickOne<Antenna>(random, kAntennas);
    std::string text = antenna.name;
    // A height is added to about 70 percent of the antennas that can have one.
    if (antenna.hasHeight && chance(random, 70)) {
        text += qsoRandomBelow(random, 2) == 0 ? " UP " : " AT ";
        // Feet come in steps of five, from 3 * 5 = 15 to 16 * 5 = 80, and metres one by one from 4
        // to 25. They are two separate ranges, not a conversion of one value.
        text += region.imperial ? number(between(random, 3, 16) * 5) + " FT"
                                : number(between(random, 4, 25)) + " M";
    }
    return text;
}

// The order matters: the region limits the city, the city limits the call, and the age decides the
// job and the licence year. Moving a line that draws also changes every file made from an existing
// seed.
Station makeStation(QsoRandom& random) {
    Station station;
    station.region = &pickRegion(random);
    station.city = &pickOne<City>(random, station.region->cities);
    station.call = makeCall(random, *station.region, *station.city);
    station.name = pick(random, station.region->names);
    const Rig& rig = pickOne<Rig>(random, kRigs);
    station.rig = rig.name;
    station.watts = rig.maxWatts;
    if (rig.maxWatts >= 100 && chance(random, 15)) station.watts = chance(random, 50) ? 500 : 800;
    // Runs after the raise above and overrides it. Of the rigs with 100 watts or more, 20 percent
    // end at 5 or 50 watts, 0.8 * 15 = 12 percent at 500 or 800, and the other 68 percent stay at
    // the rig's own power.
    if (rig.maxWatts >= 100 && chance(random, 20)) station.watts = chance(random, 50) ? 5 : 50;
    station.antenna = describeAntenna(random, *station.region);
    station.weather = describeWeather(random, *station.region);
    station.age = between(random, 16, 88);
    // Below 23 the job is fixed and nothing is drawn. operatorPart compares with this exact word,
    // so the two places must change together.
    station.job = station.age < 23 ? "STUDENT" : pick(random, kJobs);
    // The earliest year is the one in which the operator turned 12, the latest the year before
    // kThisYear. At age 16 that is 2020 to 2023; the minimum age of 16 keeps the range from
    // turning over.
    station.licensedSince = between(random, kThisYear - station.age + 12, kThisYear - 1);
    return station;
}

// Draws whole stations until the call differs, since a contact between two stations with one call
// would make no sense. Name, city or rig may still be the same in both.
Station makeOtherStation(QsoRandom& random, const Station& first) {
    Station station = makeStation(random);
    while (station.call == first.call) station = makeStation(random);
    return station;
}

// Repeats a fact with one space between, as operators do with what must not be missed: "599"
// becomes "599 599".
std::string twice(const std::string& text) {
    return text + " " + text;
}

std::string greeting(QsoRandom& random) {
    constexpr const char* kGreetings[] = {"GM", "GA", "GE", "GD"};
    // Two of the four forms are empty, so half of the greetings are the time of day alone, which
    // join leaves without a trailing space.
    constexpr const char* kAddress[] = {"OM", "DR OM", "", ""};
    // A braced list is evaluated from left to right, so the greeting is drawn before the address.
    // Ordinary function arguments have no such fixed order, and the text for a seed could then
    // depend on the compiler.
    return join({pick(random, kGreetings), pick(random, kAddress)}, " ");
}

std::string reportPart(QsoRandom& random) {
    // Repeated entries weigh more: 599 and 5NN each come up twice in ten, the other reports once.
    constexpr const char* kReports[] = {"599", "599", "579", "589", "569",
                                        "559", "449", "339", "5NN", "5NN"};
    constexpr const char* kNotes[] = {" WID QSB", " QRM", " QRN", " FB SIG"};
    const std::string report = pick(random, kReports);
    std::string note;
    // The second character is the signal strength. 569, 559, 449 and 339 are below 7 and get a
    // note 60 percent of the time; the N of 5NN sorts after the digits and so counts as strong,
    // without a draw. Overall about 24 reports in 100 carry a note.
    if (report[1] < '7' && chance(random, 60)) note = pick(random, kNotes);
    switch (qsoRandomBelow(random, 4)) {
        case 0:
            return "UR RST " + twice(report) + note;
        case 1:
            return "RST " + twice(report) + note;
        case 2:
            return "UR RST IS " + twice(report) + note;
        default:
            return "UR SIGS " + report + note;
    }
}

std::string namePart(QsoRandom& random, const std::string& name) {
    constexpr const char* kForms[] = {"NAME ", "OP ", "NAME HR IS ", "MY NAME IS ", "NAME IS "};
    return pick(random, kForms) + twice(name);
}

std::string qthPart(QsoRandom& random, const City& city) {
    constexpr const char* kForms[] = {"QTH ", "QTH IS ", "QTH NR ", "QTH HR "};
    // The name goes out whole both times, state included: "QTH BOSTON, MA BOSTON, MA".
    return pick(random, kForms) + twice(city.name);
}

std::string rigPart(QsoRandom& random, const Station& station) {
    const std::string watts = number(station.watts);
    // Only at 5 watts or less is the low power pointed out, and then 60 percent of the time;
    // otherwise such a station uses one of the general forms below. The test of the power comes
    // first, so stronger stations use up no draw here.
    if (station.watts <= 5 && chance(random, 60)) {
        return "RIG " + station.rig + " QRP " + watts + " W";
    }
    switch (qsoRandomBelow(random, 4)) {
        case 0:
            return "RIG HR IS " + station.rig + " AT " + watts + " W";
        case 1:
            return "RIG " + station.rig + " PWR " + watts + " W";
        case 2:
            return "RIG IS " + station.rig + " RUNNING " + watts + " WATTS";
        default:
            return "TRX " + station.rig + " " + watts + "W";
    }
}

std::string antennaPart(QsoRandom& random, const Station& station) {
    return (qsoRandomBelow(random, 2) == 0 ? "ANT " : "ANT IS ") + station.antenna;
}

// Picks one of five remarks, all built from the age, job and licence year fixed in makeStation, so
// that they cannot contradict each other.
std::string operatorPart(QsoRandom& random, const Station& station) {
    const std::string since = number(station.licensedSince);
    switch (qsoRandomBelow(random, 5)) {
        case 0:
            return "AGE " + number(station.age) + " ES HAM SINCE " + since;
        case 1:
            return "AGE HR " + number(station.age) + " YRS";
        case 2:
            // Turns the year into a span: licensed in 1980 gives 2024 - 1980 = 44 years.
            return "BEEN HAM " + number(kThisYear - station.licensedSince) + " YRS";
        case 3:
            // A student must be caught first, since the general form would say "WORK AS STUDENT".
            // From 65 on the drawn job becomes a former one, as in "RETIRED TEACHER".
            return station.job == "STUDENT" ? "I AM A STUDENT"
                   : station.age >= 65      ? "RETIRED " + station.job
                                            : "WORK AS " + station.job;
        default:
            return "LIC " + since;
    }
}

std::string askPart(QsoRandom& random) {
    // The two empty entries out of six let an over end without a question; join then drops the
    // part.
    constexpr const char* kAsks[] = {"HW CPY?", "HW?", "SO HW CPY?", "BK", "", ""};
    return pick(random, kAsks);
}

// The end of an over: the turn goes back to the other station.
std::string overTail(QsoRandom& random, const Station& to, const Station& from) {
    // The last form names neither call, which is clear enough because `over` has already put both
    // at the head of the transmission.
    switch (qsoRandomBelow(random, 4)) {
        case 0:
            return "+ " + to.call + " DE " + from.call + " (";
        case 1:
            return "+ " + to.call + " DE " + from.call + " K";
        case 2:
            return to.call + " DE " + from.call + " (";
        default:
            return "+ (";
    }
}

// Takes the parts by value because it puts the two calls in front of them. The result is the
// calls, the parts divided by " = ", then a tail. The parts are built by the caller before this
// body runs, so their draws come before the one of the tail.
std::string over(QsoRandom& random, const Station& to, const Station& from,
                 std::vector<std::string> parts) {
    parts.insert(parts.begin(), to.call + " DE " + from.call);
    return join(parts, " = ") + " " + overTail(random, to, from);
}

// Each form gives the call at least twice, so that a listener has a second chance to take it down.
std::string cqCall(QsoRandom& random, const Station& caller) {
    const std::string& call = caller.call;
    switch (qsoRandomBelow(random, 6)) {
        case 0:
            return "CQ CQ CQ DE " + call + " " + call + " " + call + " K";
        case 1:
            return "CQ CQ DE " + call + " " + call + " K";
        case 2:
            return "CQ CQ CQ DE " + call + " " + call + " + K";
        case 3:
            return "CQ DX CQ DX DE " + call + " " + call + " K";
        case 4:
            return "CQ CQ DE " + call + " " + call + " PSE K";
        default:
            return "CQ CQ CQ DE " + call + " " + call + " +";
    }
}

// The calling station is addressed first and the answering one follows DE, two or three times,
// since its call is the news here.
std::string answer(QsoRandom& random, const Station& caller, const Station& answerer) {
    const std::string& a = caller.call;
    const std::string& b = answerer.call;
    switch (qsoRandomBelow(random, 4)) {
        case 0:
            return a + " DE " + b + " " + b + " (";
        case 1:
            return a + " DE " + b + " " + b + " " + b + " K";
        case 2:
            return a + " " + a + " DE " + b + " " + b + " +";
        default:
            return a + " DE " + b + " " + b + " + (";
    }
}

// The first real transmission of the CQ caller: thanks, report, name and place. `to` is the
// station that answered. The parts are drawn in the order in which they are listed, which the
// braces guarantee.
std::string firstOver(QsoRandom& random, const Station& to, const Station& from) {
    constexpr const char* kThanks[] = {"TNX FER CALL", "TNX FER THE CALL", "ES TNX FER CALL",
                                       "TNX FER COMING BACK", "TNX FER CALL ES GLD TO MEET U"};
    return over(random, to, from,
                {join({greeting(random), pick(random, kThanks)}, " "), reportPart(random),
                 namePart(random, from.name), qthPart(random, *from.city), askPart(random)});
}

// The answering station's reply. With `details` it also tells its rig and antenna, and addContact
// then leaves out its later detailOver, so that these are not told twice.
std::string replyOver(QsoRandom& random, const Station& to, const Station& from, bool details) {
    constexpr const char* kReplies[] = {"R R FB ", "TNX ", "R TNX FER RPRT ", "FB ",
                                        "R R TNX FER RPRT "};
    std::vector<std::string> parts = {pick(random, kReplies) + to.name, reportPart(random),
                                      namePart(random, from.name), qthPart(random, *from.city)};
    if (details) {
        parts.push_back(rigPart(random, from));
        parts.push_back(antennaPart(random, from));
        // The weather was worded when the station was made, so only its mention is left to chance
        // here; detailOver gives it every time.
        if (chance(random, 60)) parts.push_back(from.weather);
    }
    parts.push_back(askPart(random));
    return over(random, to, from, parts);
}

// Rig, antenna and weather of one station, used in ragchew contacts alone. afterWait must be true
// only if the same station has just sent waitRequest, because it opens the over with thanks for
// waiting.
std::string detailOver(QsoRandom& random, const Station& to, const Station& from, bool afterWait) {
    constexpr const char* kOpenings[] = {"R R TNX ", "FB ", "OK ", "SOLID CPY ", "R TNX FER INFO "};
    std::vector<std::string> parts;
    if (afterWait) parts.push_back("TNX FER WAITING");
    parts.push_back(pick(random, kOpenings) + to.name);
    parts.push_back(rigPart(random, from));
    parts.push_back(antennaPart(random, from));
    parts.push_back(from.weather);
    if (chance(random, 70)) parts.push_back(operatorPart(random, from));
    parts.push_back(askPart(random));
    return over(random, to, from, parts);
}

// Sent in place of an over and not through `over`, as it does not hand the turn back: in
// addContact the next line is the same station's detailOver.
std::string waitRequest(QsoRandom& random, const Station& to, const Station& from) {
    constexpr const char* kReasons[] = {"PHONE", "DOORBELL", "XYL CALLING", "DOG AT DOOR"};
    return to.call + " DE " + from.call + " = SRI " + to.name + " " + pick(random, kReasons) +
           " = PSE QRX " + number(between(random, 1, 5)) + " MIN &";
}

std::string signOff(QsoRandom& random, const Station& to, const Station& from) {
    constexpr const char* kThanks[] = {"TNX FER FB QSO ", "TNX FER NICE QSO ", "MNI TNX FER QSO ",
                                       "TNX QSO ", "TU FER QSO "};
    // Two of the five hopes and three of the six card remarks are empty, so many farewells are
    // shorter. join drops the empty ones along with their separators.
    constexpr const char* kHopes[] = {"HPE CUAGN", "CUL", "HPE TO MEET U AGN", "", ""};
    constexpr const char* kCards[] = {"QSL VIA BURO", "QSL VIA LOTW", "PSE QSL", "", "", ""};
    constexpr const char* kRegards[] = {"73 ES GUD DX", "73 ES GL", "VY 73", "73 TO U ES FAMILY",
                                        "BEST 73"};
    const std::string body =
        join({to.call + " DE " + from.call, pick(random, kThanks) + to.name, pick(random, kHopes),
              pick(random, kCards), pick(random, kRegards)},
             " = ");
    // Signing off does not use overTail, because no further over is invited. In these strings "\\"
    // is one backslash in the text.
    switch (qsoRandomBelow(random, 3)) {
        case 0:
            return body + " \\ " + to.call + " DE " + from.call;
        case 1:
            return body + " + " + to.call + " DE " + from.call + " \\";
        default:
            return body + " " + to.call + " DE " + from.call + " \\ E E";
    }
}

std::string lastWord(QsoRandom& random, const Station& to, const Station& from) {
    switch (qsoRandomBelow(random, 4)) {
        case 0:
            return "R R TNX " + to.name + " 73 GL \\ E E";
        case 1:
            return "TU " + to.name + " 73 \\ " + to.call + " DE " + from.call + " E E";
        case 2:
            return to.call + " DE " + from.call + " R TNX QSO " + to.name + " 73 \\";
        default:
            return "FB " + to.name + " TNX ES 73 \\ " + to.call + " DE " + from.call;
    }
}

// Appends one whole contact, a transmission a line. A basic one has 6 lines, or 7 with the opening
// QRL?; a ragchew has 7 to 10. The argument order is the receiving station first, then the sending
// one, for every helper that takes two stations, except `answer`, which takes the caller and then
// the answerer.
void addContact(QsoRandom& random, bool ragchew, std::vector<std::string>& lines) {
    const Station caller = makeStation(random);
    const Station answerer = makeOtherStation(random, caller);
    if (chance(random, 15)) lines.push_back("QRL? DE " + caller.call);
    lines.push_back(cqCall(random, caller));
    lines.push_back(answer(random, caller, answerer));
    lines.push_back(firstOver(random, answerer, caller));
    // In a basic contact the test stops at ragchew, so no draw is spent. The result is kept
    // because it decides two lines: what the reply holds, and whether the answerer needs a
    // detailOver later.
    const bool answererToldDetails = ragchew && chance(random, 50);
    lines.push_back(replyOver(random, caller, answerer, answererToldDetails));
    if (ragchew) {
        const bool wait = chance(random, 12);
        if (wait) lines.push_back(waitRequest(random, answerer, caller));
        // `wait` is passed on so that the thanks for waiting appear exactly when the request to
        // wait was sent.
        lines.push_back(detailOver(random, answerer, caller, wait));
        if (!answererToldDetails) lines.push_back(detailOver(random, caller, answerer, false));
    }
    // The answering station says goodbye first and the caller has the last word.
    lines.push_back(signOff(random, caller, answerer));
    lines.push_back(lastWord(random, answerer, caller));
}

// addContestContact casts a draw of 0 to 3 to this type, so the values must stay consecutive from
// zero, and a fifth kind needs the bound there raised to 5.
enum class Exchange { Serial, Zone, StateOrPower, NameAndState };

// In a quarter of the cases 0 is sent as T and 9 as N, so "090" becomes "TNT". One decision covers
// the whole number: it is either cut throughout or left as it is. A number without 0 or 9 comes
// out unchanged.
std::string cutNumbers(QsoRandom& random, std::string digits) {
    if (!chance(random, 25)) return digits;
    for (char& digit : digits) {
        if (digit == '0') digit = 'T';
        if (digit == '9') digit = 'N';
    }
    return digits;
}

std::string exchangeOf(QsoRandom& random, Exchange exchange, const Station& station, int serial) {
    const std::string city = station.city->name;
    const std::size_t comma = city.find(", ");
    // Adding 2 skips the comma and the space, so "NEW YORK, NY" gives "NY" and "LONDON" gives an
    // empty string, which the cases below take as a station outside the states and provinces.
    const std::string state = comma == std::string::npos ? "" : city.substr(comma + 2);
    switch (exchange) {
        case Exchange::Serial: {
            char digits[8];
            // Pads to three digits and keeps the last three: 7 becomes "007" and 1042 becomes
            // "042". That leaves ample room in the buffer for the closing NUL.
            std::snprintf(digits, sizeof digits, "%03d", serial % 1000);
            return "5NN " + cutNumbers(random, digits);
        }
        case Exchange::Zone:
            return "5NN " + cutNumbers(random, number(station.city->zone));
        case Exchange::StateOrPower:
            if (!state.empty()) return "5NN " + state;
            // From 500 watts up the power is sent as KW, below that as a plain number such as 100.
            // Neither goes through cutNumbers.
            return "5NN " + (station.watts >= 500 ? std::string("KW") : number(station.watts));
        case Exchange::NameAndState:
            return station.name + " " +
                   (state.empty() ? station.region->calls().prefixes[0] : state);
    }
    return "5NN";
}

// One contact between a running station and a caller. Both send the same kind of exchange, and
// each exchange is worked out once and stored, so a repeat says the same as the first sending.
// serial belongs to the whole file and is carried on from contact to contact.
void addContestContact(QsoRandom& random, int& serial, std::vector<std::string>& lines) {
    const Station runner = makeStation(random);
    const Station caller = makeOtherStation(random, runner);
    const Exchange exchange = static_cast<Exchange>(qsoRandomBelow(random, 4));
    const std::string& a = runner.call;
    const std::string& b = caller.call;
    // Steps by 1 to 9, so the serial numbers of the running stations rise through the file with
    // gaps. It advances for the other kinds of exchange too, where it is not sent.
    serial += between(random, 1, 9);

    switch (qsoRandomBelow(random, 5)) {
        case 0:
            lines.push_back("CQ TEST " + a + " " + a);
            break;
        case 1:
            lines.push_back("CQ TEST " + a + " TEST");
            break;
        case 2:
            lines.push_back("TEST " + a + " " + a);
            break;
        case 3:
            lines.push_back("CQ CQ TEST DE " + a + " " + a + " K");
            break;
        default:
            lines.push_back(a + " TEST");
            break;
    }
    // The caller gives the call once in 60 percent of cases, twice in 20 and after DE in 20, since
    // the second chance splits the remaining 40 percent in half.
    lines.push_back(chance(random, 60) ? b : chance(random, 50) ? twice(b) : "DE " + b);
    if (chance(random, 20)) {
        // Half of the repeat requests name the part already heard, the first three characters: for
        // DL1ABC that is "DL1?". The caller then sends the full call twice.
        lines.push_back(chance(random, 50) ? b.substr(0, 3) + "?" : "AGN?");
        lines.push_back(twice(b));
    }
    const std::string mine = exchangeOf(random, exchange, runner, serial);
    switch (qsoRandomBelow(random, 3)) {
        case 0:
            lines.push_back(b + " " + mine);
            break;
        case 1:
            lines.push_back(b + " TU " + mine);
            break;
        default:
            // Sends the part that matters a second time by taking what follows the first space:
            // "5NN 042" ends as "5NN 042 042". This relies on every exchange being two words
            // divided by a space.
            lines.push_back(b + " " + mine + " " + mine.substr(mine.find(' ') + 1));
            break;
    }
    if (chance(random, 12)) {
        lines.push_back(chance(random, 50) ? "NR?" : "AGN?");
        // The repeat is built from the stored exchange, so digits that were cut the first time are
        // cut here as well.
        lines.push_back(mine + " " + mine.substr(mine.find(' ') + 1));
    }
    // The caller has a count of its own, unrelated to the running station's, hence a fresh number
    // from 1 to 999. It is drawn for each kind of exchange, also when it is not sent.
    const std::string theirs = exchangeOf(random, exchange, caller, between(random, 1, 999));
    switch (qsoRandomBelow(random, 4)) {
        case 0:
            lines.push_back("TU " + theirs);
            break;
        case 1:
            lines.push_back("R " + theirs);
            break;
        case 2:
            lines.push_back(theirs);
            break;
        default:
            lines.push_back("R TU " + theirs);
            break;
    }
    // Every closing names the running station, which invites the next caller without a separate CQ
    // line.
    switch (qsoRandomBelow(random, 5)) {
        case 0:
            lines.push_back("TU " + a + " TEST");
            break;
        case 1:
            lines.push_back("TU " + a);
            break;
        case 2:
            lines.push_back("TU GL " + a + " CQ");
            break;
        case 3:
            lines.push_back("TNX " + a + " TEST");
            break;
        default:
            lines.push_back("R TU " + a);
            break;
    }
}

// Dresses up a call as it may be heard on the air. Of 20 draws, two give /P, one /M, one /QRP and
// one a foreign prefix; the other 15, or 75 percent, leave the call plain.
std::string portableForm(QsoRandom& random, const std::string& call, const Region& home) {
    switch (qsoRandomBelow(random, 20)) {
        case 0:
        case 1:
            return call + "/P";
        case 2:
            return call + "/M";
        case 3:
            return call + "/QRP";
        case 4: {
            const Region& abroad = pickRegion(random);
            // Comparing addresses is enough because both references point into kRegions. A station
            // cannot be abroad in its own region, so it is sent as portable instead.
            if (&abroad == &home) return call + "/P";
            std::string prefix = abroad.calls().prefixes[0];
            // Some regions add a call area digit from 1 to 9 to the prefix; 0 is not drawn.
            if (abroad.portableDigit) prefix += static_cast<char>('0' + between(random, 1, 9));
            return prefix + "/" + call;
        }
        default:
            return call;
    }
}

}  // namespace

// Compares with qsoStyleName, so the spelling lives in one place. The match is exact, including
// lower case, and an unknown name gives nullopt. A new style has to be added to this list as well,
// or its name will not be recognised.
std::optional<QsoStyle> parseQsoStyle(std::string_view name) {
    for (QsoStyle style :
         {QsoStyle::Basic, QsoStyle::Ragchew, QsoStyle::Contest, QsoStyle::Calls}) {
        if (name == qsoStyleName(style)) return style;
    }
    return std::nullopt;
}

const char* qsoStyleName(QsoStyle style) {
    switch (style) {
        case QsoStyle::Basic:
            return "basic";
        case QsoStyle::Ragchew:
            return "ragchew";
        case QsoStyle::Contest:
            return "contest";
        case QsoStyle::Calls:
            return "calls";
    }
    // Every named style has returned by now; this line gives a value for anything else cast to the
    // type.
    return "basic";
}

// Builds the file batch by batch, a contact or a single call at a time, until the next line would
// break a limit. The generator is local and starts from the seed, so the same style, seed and
// limits give the same text. Lines are added whole; the last contact may stop part of the way
// through.
std::string generatePracticeFile(QsoStyle style, std::uint64_t seed,
                                 const PracticeFileLimits& limits) {
    QsoRandom random = seedQsoRandom(seed);
    std::string file;
    std::size_t lineCount = 0;
    std::vector<std::string> batch;
    std::set<std::string> calls;  // a call-sign list names each station once
    // Lives outside the loop so that the contest numbers go on rising from one contact to the
    // next.
    int serial = 0;
    // Bounds the work when the limits are too small for any line.
    for (int round = 0; round < 100000; ++round) {
        batch.clear();
        switch (style) {
            case QsoStyle::Basic:
                addContact(random, false, batch);
                break;
            case QsoStyle::Ragchew:
                addContact(random, true, batch);
                break;
            case QsoStyle::Contest:
                addContestContact(random, serial, batch);
                break;
            case QsoStyle::Calls: {
                const Station station = makeStation(random);
                // The plain call is what is remembered, before portableForm changes it, so a
                // station cannot appear once plain and once with /P. The continue goes on with the
                // outer loop, and the duplicate uses up one of its rounds.
                if (!calls.insert(station.call).second) continue;
                batch.push_back(portableForm(random, station.call, *station.region));
                break;
            }
        }
        for (const std::string& line : batch) {
            // The extra 1 in the byte count is the newline. With a limit of 50000 and 49980 bytes
            // written, a line of 19 characters still fits exactly and one of 20 does not.
            if (lineCount + 1 > limits.maxLines ||
                file.size() + line.size() + 1 > limits.maxBytes) {
                // The first line that does not fit ends the file; no shorter one is sought, so the
                // lines kept are an unbroken start of the sequence.
                return file;
            }
            file += line;
            file += '\n';
            ++lineCount;
        }
    }
    return file;
}

}  // namespace tavik
