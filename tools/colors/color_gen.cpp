#include "color_gen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace color_gen {
namespace {

// Names of the named table in display order. Of X11 names that share a value only one is kept.
const char* const kNamedNames[] = {"AliceBlue",
                                   "AntiqueWhite",
                                   "AntiqueWhite1",
                                   "AntiqueWhite2",
                                   "AntiqueWhite3",
                                   "AntiqueWhite4",
                                   "aquamarine1",
                                   "aquamarine2",
                                   "aquamarine4",
                                   "azure1",
                                   "azure2",
                                   "azure3",
                                   "azure4",
                                   "beige",
                                   "bisque1",
                                   "bisque2",
                                   "bisque3",
                                   "bisque4",
                                   "black",
                                   "BlanchedAlmond",
                                   "blue1",
                                   "blue2",
                                   "blue4",
                                   "BlueViolet",
                                   "brown",
                                   "brown1",
                                   "brown2",
                                   "brown3",
                                   "brown4",
                                   "burlywood",
                                   "burlywood1",
                                   "burlywood2",
                                   "burlywood3",
                                   "burlywood4",
                                   "CadetBlue",
                                   "CadetBlue1",
                                   "CadetBlue2",
                                   "CadetBlue3",
                                   "CadetBlue4",
                                   "chartreuse1",
                                   "chartreuse2",
                                   "chartreuse3",
                                   "chartreuse4",
                                   "chocolate",
                                   "chocolate1",
                                   "chocolate2",
                                   "chocolate3",
                                   "coral",
                                   "coral1",
                                   "coral2",
                                   "coral3",
                                   "coral4",
                                   "CornflowerBlue",
                                   "cornsilk1",
                                   "cornsilk2",
                                   "cornsilk3",
                                   "cornsilk4",
                                   "cyan1",
                                   "cyan2",
                                   "cyan3",
                                   "cyan4",
                                   "DarkGoldenrod",
                                   "DarkGoldenrod1",
                                   "DarkGoldenrod2",
                                   "DarkGoldenrod3",
                                   "DarkGoldenrod4",
                                   "DarkGreen",
                                   "DarkKhaki",
                                   "DarkOliveGreen",
                                   "DarkOliveGreen1",
                                   "DarkOliveGreen2",
                                   "DarkOliveGreen3",
                                   "DarkOliveGreen4",
                                   "DarkOrange",
                                   "DarkOrange1",
                                   "DarkOrange2",
                                   "DarkOrange3",
                                   "DarkOrange4",
                                   "DarkOrchid",
                                   "DarkOrchid1",
                                   "DarkOrchid2",
                                   "DarkOrchid3",
                                   "DarkOrchid4",
                                   "DarkSalmon",
                                   "DarkSeaGreen",
                                   "DarkSeaGreen1",
                                   "DarkSeaGreen2",
                                   "DarkSeaGreen3",
                                   "DarkSeaGreen4",
                                   "DarkSlateBlue",
                                   "DarkSlateGray",
                                   "DarkSlateGray1",
                                   "DarkSlateGray2",
                                   "DarkSlateGray3",
                                   "DarkSlateGray4",
                                   "DarkTurquoise",
                                   "DarkViolet",
                                   "DeepPink1",
                                   "DeepPink2",
                                   "DeepPink3",
                                   "DeepPink4",
                                   "DeepSkyBlue1",
                                   "DeepSkyBlue2",
                                   "DeepSkyBlue3",
                                   "DeepSkyBlue4",
                                   "DimGray",
                                   "DodgerBlue1",
                                   "DodgerBlue2",
                                   "DodgerBlue3",
                                   "DodgerBlue4",
                                   "firebrick",
                                   "firebrick1",
                                   "firebrick2",
                                   "firebrick3",
                                   "firebrick4",
                                   "FloralWhite",
                                   "ForestGreen",
                                   "gainsboro",
                                   "GhostWhite",
                                   "gold1",
                                   "gold2",
                                   "gold3",
                                   "gold4",
                                   "goldenrod",
                                   "goldenrod1",
                                   "goldenrod2",
                                   "goldenrod3",
                                   "goldenrod4",
                                   "gray",
                                   "gray1",
                                   "gray10",
                                   "gray11",
                                   "gray12",
                                   "gray13",
                                   "gray14",
                                   "gray15",
                                   "gray16",
                                   "gray17",
                                   "gray18",
                                   "gray19",
                                   "gray2",
                                   "gray20",
                                   "gray21",
                                   "gray22",
                                   "gray23",
                                   "gray24",
                                   "gray25",
                                   "gray26",
                                   "gray27",
                                   "gray28",
                                   "gray29",
                                   "gray3",
                                   "gray30",
                                   "gray31",
                                   "gray32",
                                   "gray33",
                                   "gray34",
                                   "gray35",
                                   "gray36",
                                   "gray37",
                                   "gray38",
                                   "gray39",
                                   "gray4",
                                   "gray40",
                                   "gray42",
                                   "gray43",
                                   "gray44",
                                   "gray45",
                                   "gray46",
                                   "gray47",
                                   "gray48",
                                   "gray49",
                                   "gray5",
                                   "gray50",
                                   "gray51",
                                   "gray52",
                                   "gray53",
                                   "gray54",
                                   "gray55",
                                   "gray56",
                                   "gray57",
                                   "gray58",
                                   "gray59",
                                   "gray6",
                                   "gray60",
                                   "gray61",
                                   "gray62",
                                   "gray63",
                                   "gray64",
                                   "gray65",
                                   "gray66",
                                   "gray67",
                                   "gray68",
                                   "gray69",
                                   "gray7",
                                   "gray70",
                                   "gray71",
                                   "gray72",
                                   "gray73",
                                   "gray74",
                                   "gray75",
                                   "gray76",
                                   "gray77",
                                   "gray78",
                                   "gray79",
                                   "gray8",
                                   "gray80",
                                   "gray81",
                                   "gray82",
                                   "gray83",
                                   "gray84",
                                   "gray85",
                                   "gray86",
                                   "gray87",
                                   "gray88",
                                   "gray89",
                                   "gray9",
                                   "gray90",
                                   "gray91",
                                   "gray92",
                                   "gray93",
                                   "gray94",
                                   "gray95",
                                   "gray97",
                                   "gray98",
                                   "gray99",
                                   "green1",
                                   "green2",
                                   "green3",
                                   "green4",
                                   "GreenYellow",
                                   "honeydew1",
                                   "honeydew2",
                                   "honeydew3",
                                   "honeydew4",
                                   "HotPink",
                                   "HotPink1",
                                   "HotPink2",
                                   "HotPink3",
                                   "HotPink4",
                                   "IndianRed",
                                   "IndianRed1",
                                   "IndianRed2",
                                   "IndianRed3",
                                   "IndianRed4",
                                   "ivory1",
                                   "ivory2",
                                   "ivory3",
                                   "ivory4",
                                   "khaki",
                                   "khaki1",
                                   "khaki2",
                                   "khaki3",
                                   "khaki4",
                                   "lavender",
                                   "LavenderBlush1",
                                   "LavenderBlush2",
                                   "LavenderBlush3",
                                   "LavenderBlush4",
                                   "LawnGreen",
                                   "LemonChiffon1",
                                   "LemonChiffon2",
                                   "LemonChiffon3",
                                   "LemonChiffon4",
                                   "light",
                                   "LightBlue",
                                   "LightBlue1",
                                   "LightBlue2",
                                   "LightBlue3",
                                   "LightBlue4",
                                   "LightCoral",
                                   "LightCyan1",
                                   "LightCyan2",
                                   "LightCyan3",
                                   "LightCyan4",
                                   "LightGoldenrod1",
                                   "LightGoldenrod2",
                                   "LightGoldenrod3",
                                   "LightGoldenrod4",
                                   "LightGoldenrodYellow",
                                   "LightGray",
                                   "LightPink",
                                   "LightPink1",
                                   "LightPink2",
                                   "LightPink3",
                                   "LightPink4",
                                   "LightSalmon1",
                                   "LightSalmon2",
                                   "LightSalmon3",
                                   "LightSalmon4",
                                   "LightSeaGreen",
                                   "LightSkyBlue",
                                   "LightSkyBlue1",
                                   "LightSkyBlue2",
                                   "LightSkyBlue3",
                                   "LightSkyBlue4",
                                   "LightSlateBlue",
                                   "LightSlateGray",
                                   "LightSteelBlue",
                                   "LightSteelBlue1",
                                   "LightSteelBlue2",
                                   "LightSteelBlue3",
                                   "LightSteelBlue4",
                                   "LightYellow1",
                                   "LightYellow2",
                                   "LightYellow3",
                                   "LightYellow4",
                                   "LimeGreen",
                                   "linen",
                                   "magenta",
                                   "magenta2",
                                   "magenta3",
                                   "magenta4",
                                   "maroon",
                                   "maroon1",
                                   "maroon2",
                                   "maroon3",
                                   "maroon4",
                                   "MediumAquamarine",
                                   "MediumBlue",
                                   "MediumOrchid",
                                   "MediumOrchid1",
                                   "MediumOrchid2",
                                   "MediumOrchid3",
                                   "MediumOrchid4",
                                   "MediumPurple",
                                   "MediumPurple1",
                                   "MediumPurple2",
                                   "MediumPurple3",
                                   "MediumPurple4",
                                   "MediumSeaGreen",
                                   "MediumSlateBlue",
                                   "MediumSpringGreen",
                                   "MediumTurquoise",
                                   "MediumVioletRed",
                                   "MidnightBlue",
                                   "MintCream",
                                   "MistyRose1",
                                   "MistyRose2",
                                   "MistyRose3",
                                   "MistyRose4",
                                   "moccasin",
                                   "NavajoWhite1",
                                   "NavajoWhite2",
                                   "NavajoWhite3",
                                   "NavajoWhite4",
                                   "NavyBlue",
                                   "OldLace",
                                   "OliveDrab",
                                   "OliveDrab1",
                                   "OliveDrab2",
                                   "OliveDrab4",
                                   "orange1",
                                   "orange2",
                                   "orange3",
                                   "orange4",
                                   "OrangeRed1",
                                   "OrangeRed2",
                                   "OrangeRed3",
                                   "OrangeRed4",
                                   "orchid",
                                   "orchid1",
                                   "orchid2",
                                   "orchid3",
                                   "orchid4",
                                   "PaleGoldenrod",
                                   "PaleGreen",
                                   "PaleGreen1",
                                   "PaleGreen2",
                                   "PaleGreen3",
                                   "PaleGreen4",
                                   "PaleTurquoise",
                                   "PaleTurquoise1",
                                   "PaleTurquoise2",
                                   "PaleTurquoise3",
                                   "PaleTurquoise4",
                                   "PaleVioletRed",
                                   "PaleVioletRed1",
                                   "PaleVioletRed2",
                                   "PaleVioletRed3",
                                   "PaleVioletRed4",
                                   "PapayaWhip",
                                   "PeachPuff1",
                                   "PeachPuff2",
                                   "PeachPuff3",
                                   "PeachPuff4",
                                   "pink",
                                   "pink1",
                                   "pink2",
                                   "pink3",
                                   "pink4",
                                   "plum",
                                   "plum1",
                                   "plum2",
                                   "plum3",
                                   "plum4",
                                   "PowderBlue",
                                   "purple",
                                   "purple1",
                                   "purple2",
                                   "purple3",
                                   "purple4",
                                   "red1",
                                   "red2",
                                   "red3",
                                   "red4",
                                   "RosyBrown",
                                   "RosyBrown1",
                                   "RosyBrown2",
                                   "RosyBrown3",
                                   "RosyBrown4",
                                   "RoyalBlue",
                                   "RoyalBlue1",
                                   "RoyalBlue2",
                                   "RoyalBlue3",
                                   "RoyalBlue4",
                                   "SaddleBrown",
                                   "salmon",
                                   "salmon1",
                                   "salmon2",
                                   "salmon3",
                                   "salmon4",
                                   "SandyBrown",
                                   "SeaGreen1",
                                   "SeaGreen2",
                                   "SeaGreen3",
                                   "SeaGreen4",
                                   "seashell1",
                                   "seashell2",
                                   "seashell3",
                                   "seashell4",
                                   "sienna",
                                   "sienna1",
                                   "sienna2",
                                   "sienna3",
                                   "sienna4",
                                   "SkyBlue",
                                   "SkyBlue1",
                                   "SkyBlue2",
                                   "SkyBlue3",
                                   "SkyBlue4",
                                   "SlateBlue",
                                   "SlateBlue1",
                                   "SlateBlue2",
                                   "SlateBlue3",
                                   "SlateBlue4",
                                   "SlateGray",
                                   "SlateGray1",
                                   "SlateGray2",
                                   "SlateGray3",
                                   "SlateGray4",
                                   "snow1",
                                   "snow2",
                                   "snow3",
                                   "snow4",
                                   "SpringGreen1",
                                   "SpringGreen2",
                                   "SpringGreen3",
                                   "SpringGreen4",
                                   "SteelBlue",
                                   "SteelBlue1",
                                   "SteelBlue2",
                                   "SteelBlue3",
                                   "SteelBlue4",
                                   "tan",
                                   "tan1",
                                   "tan2",
                                   "tan3",
                                   "tan4",
                                   "thistle",
                                   "thistle1",
                                   "thistle2",
                                   "thistle3",
                                   "thistle4",
                                   "tomato1",
                                   "tomato2",
                                   "tomato3",
                                   "tomato4",
                                   "turquoise",
                                   "turquoise1",
                                   "turquoise2",
                                   "turquoise3",
                                   "turquoise4",
                                   "violet",
                                   "VioletRed",
                                   "VioletRed1",
                                   "VioletRed2",
                                   "VioletRed3",
                                   "VioletRed4",
                                   "wheat",
                                   "wheat1",
                                   "wheat2",
                                   "wheat3",
                                   "wheat4",
                                   "white",
                                   "WhiteSmoke",
                                   "yellow1",
                                   "yellow2",
                                   "yellow3",
                                   "yellow4",
                                   "YellowGreen"};

const int kRalCodes[] = {
    1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018,
    1019, 1020, 1021, 1023, 1024, 1026, 1027, 1028, 1032, 1033, 1034, 1035, 1036, 1037, 2000, 2001,
    2002, 2003, 2004, 2005, 2007, 2008, 2009, 2010, 2011, 2012, 2013, 3000, 3001, 3002, 3003, 3004,
    3005, 3007, 3009, 3011, 3012, 3013, 3014, 3015, 3016, 3017, 3018, 3020, 3022, 3024, 3026, 3027,
    3028, 3031, 3032, 3033, 4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010, 4011, 4012,
    5000, 5001, 5002, 5003, 5004, 5005, 5007, 5008, 5009, 5010, 5011, 5012, 5013, 5014, 5015, 5017,
    5018, 5019, 5020, 5021, 5022, 5023, 5024, 5025, 5026, 6000, 6001, 6002, 6003, 6004, 6005, 6006,
    6007, 6008, 6009, 6010, 6011, 6012, 6013, 6014, 6015, 6016, 6017, 6018, 6019, 6020, 6021, 6022,
    6024, 6025, 6026, 6027, 6028, 6029, 6032, 6033, 6034, 6035, 6036, 6037, 6038, 7000, 7001, 7002,
    7003, 7004, 7005, 7006, 7008, 7009, 7010, 7011, 7012, 7013, 7015, 7016, 7021, 7022, 7023, 7024,
    7026, 7030, 7031, 7032, 7033, 7034, 7035, 7036, 7037, 7038, 7039, 7040, 7042, 7043, 7044, 7045,
    7046, 7047, 7048, 8000, 8001, 8002, 8003, 8004, 8007, 8008, 8011, 8012, 8014, 8015, 8016, 8017,
    8019, 8022, 8023, 8024, 8025, 8028, 8029, 9001, 9002, 9003, 9004, 9005, 9006, 9007, 9010, 9011,
    9016, 9017, 9018, 9022, 9023};

// Values fixed by the data model; every other value of the five synthetic tables is derived.
const std::map<std::string, std::string> kPinnedRal = {
    {"RAL 1000", "BEBD7F"}, {"RAL 3020", "CC0605"}, {"RAL 5015", "2271B3"}, {"RAL 9005", "0A0A0B"},
    {"RAL 9010", "FFFFFE"}, {"RAL 9016", "F6F6F6"}, {"RAL 9023", "828283"}};
const std::map<std::string, std::string> kPinnedGuideCoated = {
    {"0100 C", "F6EB61"},         {"0485 C", "DA291C"},        {"1205 C", "F8E08E"},
    {"7401 C", "F5E1A4"},         {"7771 C", "4E4934"},        {"Black 2 C", "332F21"},
    {"Black C", "2D2926"},        {"Blue 072 C", "10069F"},    {"Cool Gray 1 C", "D9D9D6"},
    {"Cool Gray 10 C", "63666A"}, {"Reflex Blue C", "001489"}, {"Warm Gray 1 C", "D7D2CB"},
    {"Warm Gray 11 C", "6E6259"}, {"Yellow 012 C", "FFD700"},  {"Yellow C", "FEDD00"}};
const std::map<std::string, std::string> kPinnedGuideUncoated = {
    {"0100 U", "FEF380"},         {"7401 U", "FEE5A5"},         {"7771 U", "67655A"},
    {"Black 2 U", "646052"},      {"Black U", "615D59"},        {"Blue 072 U", "3F43AD"},
    {"Cool Gray 09 U", "898B8E"}, {"Cool Gray 10 U", "818387"}, {"Reflex Blue U", "3A499C"},
    {"Warm Gray 01 U", "DBD5CD"}, {"Warm Gray 10 U", "827C78"}, {"Yellow 012 U", "FFE000"},
    {"Yellow U", "FFE800"}};
const std::map<std::string, std::string> kPinnedCmykCoated = {
    {"P 001-01 C", "F8F7F2"}, {"P 001-16 C", "DFCB00"}, {"P 002-01 C", "F1EBC9"},
    {"P 010-16 C", "D4A516"}, {"P 090-09 C", "CDC0CF"}, {"P 100-01 C", "E1E0E9"},
    {"P 100-10 C", "B7B7CF"}, {"P 179-16 C", "2D2A29"}};
const std::map<std::string, std::string> kPinnedCmykUncoated = {
    {"P 001-01 U", "FCFAF1"}, {"P 001-16 U", "D1BC36"}, {"P 002-01 U", "F1EABE"},
    {"P 090-09 U", "C8B8C6"}, {"P 100-01 U", "DFDCE6"}, {"P 100-10 U", "B1ACC3"},
    {"P 179-16 U", "544F4B"}};

// Named colours of the guides in display order (coated spelling); `hue` is a position on the
// 1536-step wheel of hueColor, -1 for greys and blacks.
struct GuideName {
  const char* name;
  int hue;
  int level;  // -1000..1000: towards black (negative) or white (positive)
};
const GuideName kGuideNames[] = {
    {"Black 2", -1, -820},      {"Black 3", -1, -835},         {"Black 4", -1, -850},
    {"Black 5", -1, -865},      {"Black 6", -1, -880},         {"Black 7", -1, -795},
    {"Black", -1, -900},        {"Blue 072", 1050, -150},      {"Bright Red", 40, 0},
    {"Cool Gray 1", -1, 0},     {"Cool Gray 10", -1, 0},       {"Cool Gray 11", -1, 0},
    {"Cool Gray 2", -1, 0},     {"Cool Gray 3", -1, 0},        {"Cool Gray 4", -1, 0},
    {"Cool Gray 5", -1, 0},     {"Cool Gray 6", -1, 0},        {"Cool Gray 7", -1, 0},
    {"Cool Gray 8", -1, 0},     {"Cool Gray 9", -1, 0},        {"Dark Blue", 1010, -450},
    {"Green", 560, -120},       {"Medium Purple", 1150, -250}, {"Orange 021", 150, 0},
    {"Pink", 1430, 150},        {"Process Blue", 860, -100},   {"Purple", 1270, -100},
    {"Red 032", 10, 0},         {"Reflex Blue", 1040, -400},   {"Rhodamine Red", 1420, -50},
    {"Rubine Red", 1480, -150}, {"Violet", 1200, -200},        {"Warm Gray 1", -1, 0},
    {"Warm Gray 10", -1, 0},    {"Warm Gray 11", -1, 0},       {"Warm Gray 2", -1, 0},
    {"Warm Gray 3", -1, 0},     {"Warm Gray 4", -1, 0},        {"Warm Gray 5", -1, 0},
    {"Warm Gray 6", -1, 0},     {"Warm Gray 7", -1, 0},        {"Warm Gray 8", -1, 0},
    {"Warm Gray 9", -1, 0},     {"Warm Red", 30, 0},           {"Yellow 012", 250, 0},
    {"Yellow", 245, 0}};

struct Range {
  int from, to, step;
};
// Numeric codes of the colour guides.
const Range kGuideCodes[] = {
    {100, 587, 1},    {600, 732, 1},    {1205, 1265, 10}, {1345, 1405, 10}, {1485, 1505, 10},
    {1525, 1685, 10}, {1765, 1815, 10}, {1767, 1817, 10}, {1788, 1788, 1},  {1895, 1955, 10},
    {2001, 2479, 1},  {2562, 2622, 10}, {2563, 2623, 10}, {2567, 2627, 10}, {2635, 2665, 10},
    {2685, 2685, 1},  {2695, 2695, 1},  {2705, 2708, 1},  {2715, 2718, 1},  {2725, 2728, 1},
    {2735, 2736, 1},  {2738, 2738, 1},  {2745, 2748, 1},  {2755, 2758, 1},  {2765, 2768, 1},
    {2905, 3035, 10}, {3105, 3165, 10}, {3242, 3302, 10}, {3245, 3305, 10}, {3248, 3308, 10},
    {3375, 3435, 10}, {3500, 3501, 1},  {3506, 3508, 1},  {3514, 3517, 1},  {3519, 3520, 1},
    {3522, 3524, 1},  {3526, 3527, 1},  {3529, 3529, 1},  {3533, 3539, 1},  {3541, 3547, 1},
    {3551, 3551, 1},  {3553, 3553, 1},  {3555, 3561, 1},  {3564, 3564, 1},  {3566, 3566, 1},
    {3568, 3568, 1},  {3570, 3570, 1},  {3572, 3572, 1},  {3574, 3575, 1},  {3577, 3577, 1},
    {3581, 3584, 1},  {3588, 3588, 1},  {3590, 3591, 1},  {3593, 3593, 1},  {3595, 3597, 1},
    {3599, 3599, 1},  {3935, 3995, 10}, {4001, 4294, 1},  {4485, 4545, 10}, {4625, 4755, 10},
    {4975, 5035, 10}, {5115, 5315, 10}, {5395, 5455, 10}, {5463, 5523, 10}, {5467, 5527, 10},
    {5535, 5665, 10}, {5743, 5803, 10}, {5747, 5807, 10}, {5815, 5875, 10}, {7401, 7771, 1}};

constexpr int kGuideRows = 2140;
constexpr int kGuideNumericRows = 2094;
constexpr int kPages = 179;
constexpr int kPageRows = 16;

struct Rgb {
  int r, g, b;
};

// splitmix64: a fixed, portable source of pseudo-random bits.
std::uint64_t mixBits(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Fully saturated colour at position h of a 1536-step hue wheel (red, yellow, green, cyan,
// blue, magenta). Integer arithmetic only, so the output is the same on every compiler.
Rgb hueColor(int h) {
  h = ((h % 1536) + 1536) % 1536;
  const int f = h % 256;
  switch (h / 256) {
    case 0:
      return {255, f, 0};
    case 1:
      return {255 - f, 255, 0};
    case 2:
      return {0, 255, f};
    case 3:
      return {0, 255 - f, 255};
    case 4:
      return {f, 0, 255};
    default:
      return {255, 0, 255 - f};
  }
}

// a moved towards b by t thousandths.
Rgb mix(Rgb a, Rgb b, int t) {
  auto one = [t](int x, int y) { return (x * (1000 - t) + y * t + 500) / 1000; };
  return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kPaper{236, 232, 222};

Rgb shade(Rgb base, int level) {
  return level >= 0 ? mix(base, kWhite, level) : mix(base, kBlack, -level);
}

// Uncoated stock takes less ink: duller and lighter than the coated colour.
Rgb uncoated(Rgb coated) { return mix(coated, kPaper, 220); }

std::string hexOf(Rgb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.r, c.g, c.b);
  return buf;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return out;
}

bool lessIgnoreCase(const Row& a, const Row& b) { return lower(a.display) < lower(b.display); }

// Hands out values no other row of the registry has: a taken value walks to its nearest free
// neighbour, one channel at a time.
class HexPool {
 public:
  void reserve(const std::string& hex, const std::string& who) {
    if (!used_.insert(hex).second) throw std::runtime_error("value " + hex + " repeated by " + who);
  }
  std::string take(Rgb c) {
    for (int d = 0; d < 256; ++d) {
      const std::array<Rgb, 6> tries = {Rgb{c.r, c.g, c.b + d}, Rgb{c.r, c.g, c.b - d},
                                        Rgb{c.r, c.g + d, c.b}, Rgb{c.r, c.g - d, c.b},
                                        Rgb{c.r + d, c.g, c.b}, Rgb{c.r - d, c.g, c.b}};
      for (const Rgb& t : tries) {
        if (t.r < 0 || t.r > 255 || t.g < 0 || t.g > 255 || t.b < 0 || t.b > 255) continue;
        const std::string hex = hexOf(t);
        if (used_.insert(hex).second) return hex;
      }
    }
    throw std::runtime_error("no free value near " + hexOf(c));
  }

 private:
  std::set<std::string> used_;
};

std::string stripLeadingZeros(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool numberStart = (i == 0 || name[i - 1] < '0' || name[i - 1] > '9');
    if (numberStart && name[i] == '0' && i + 1 < name.size() && name[i + 1] >= '0' &&
        name[i + 1] <= '9') {
      std::size_t j = i;
      while (j + 1 < name.size() && name[j] == '0' && name[j + 1] >= '0' && name[j + 1] <= '9') ++j;
      i = j;
    }
    out += name[i];
  }
  return out;
}

std::string guideKey(const std::string& display) {
  for (const char* keep : {"Yellow 012 ", "Orange 021 ", "Red 032 ", "Blue 072 "})
    if (display.starts_with(keep)) return display;
  return stripLeadingZeros(display);
}

std::vector<int> guideCodes() {
  std::vector<int> codes;
  for (const Range& r : kGuideCodes)
    for (int c = r.from; c <= r.to; c += r.step) codes.push_back(c);
  return codes;
}

Rgb greyOf(std::string_view name) {
  const int n = std::stoi(std::string(name.substr(name.rfind(' ') + 1)));
  if (name.starts_with("Cool")) return {232 - n * 15, 233 - n * 15, 236 - n * 14};
  return {232 - n * 14, 226 - n * 15, 216 - n * 15};
}

// Pinned value of a row when the data model fixes one, else the value the pool gives `c`.
std::string valueFor(HexPool& pool, const std::map<std::string, std::string>& pinned,
                     const std::string& display, Rgb c) {
  const auto it = pinned.find(display);
  return it != pinned.end() ? it->second : pool.take(c);
}

struct Synthetic {
  std::vector<Row> guideCoated, guideUncoated, cmykCoated, cmykUncoated, ral;
};

Synthetic makeSynthetic(HexPool& pool) {
  Synthetic out;
  // Guide colours: numbered codes first, then the named ones.
  std::vector<std::pair<std::string, Rgb>> guide;  // coated display name without " C"
  for (int code : guideCodes()) {
    const std::uint64_t bits = mixBits(0xC0DE0000ULL + static_cast<std::uint64_t>(code));
    const int hue = static_cast<int>(bits % 1536);
    const int sat = 350 + static_cast<int>((bits >> 11) % 650);
    const int level = static_cast<int>((bits >> 23) % 1000) - 500;
    const Rgb c =
        shade(mix(kGrey, hueColor(hue), sat), level >= 0 ? level * 3 / 2 : level * 13 / 10);
    char name[8];
    std::snprintf(name, sizeof name, "%04d", code);
    guide.emplace_back(name, c);
  }
  for (const GuideName& g : kGuideNames) {
    const std::string_view name = g.name;
    Rgb c;
    if (name.find("Gray") != std::string_view::npos) {
      c = greyOf(name);
    } else if (g.hue < 0) {
      const int tone = 60 + g.level / 20;
      c = {tone + 6, tone + 4, tone};
    } else {
      c = shade(hueColor(g.hue), g.level);
    }
    guide.emplace_back(g.name, c);
  }
  for (const auto& [name, c] : guide) {
    const std::string display = name + " C";
    out.guideCoated.push_back(
        {valueFor(pool, kPinnedGuideCoated, display, c), display, guideKey(display)});
  }
  for (const auto& [name, c] : guide) {
    std::string written = name;
    // The uncoated guide writes the one-digit greys with two digits.
    if (name.find("Gray ") != std::string::npos && name.size() - name.rfind(' ') == 2)
      written.insert(name.rfind(' ') + 1, "0");
    const std::string display = written + " U";
    out.guideUncoated.push_back(
        {valueFor(pool, kPinnedGuideUncoated, display, uncoated(c)), display, guideKey(display)});
  }
  // Process colours: each page is one hue, its rows run from a light tint to a deep shade.
  std::vector<Rgb> process;
  for (int p = 1; p <= kPages; ++p) {
    const std::uint64_t bits = mixBits(0x9A6E0000ULL + static_cast<std::uint64_t>(p));
    const Rgb base =
        mix(kGrey, hueColor((p - 1) * 1536 / kPages), 450 + static_cast<int>(bits % 500));
    for (int r = 0; r < kPageRows; ++r)
      process.push_back(r < 8 ? mix(kWhite, base, 120 + r * 110) : mix(base, kBlack, (r - 7) * 80));
  }
  for (const char* stock : {"C", "U"}) {
    const bool coated = std::string_view(stock) == "C";
    auto& rows = coated ? out.cmykCoated : out.cmykUncoated;
    const auto& pinned = coated ? kPinnedCmykCoated : kPinnedCmykUncoated;
    for (int p = 1; p <= kPages; ++p) {
      for (int r = 1; r <= kPageRows; ++r) {
        char display[16], key[16];
        std::snprintf(display, sizeof display, "P %03d-%02d %s", p, r, stock);
        std::snprintf(key, sizeof key, "P %d-%d %s", p, r, stock);
        const Rgb c = process[static_cast<std::size_t>((p - 1) * kPageRows + r - 1)];
        rows.push_back({valueFor(pool, pinned, display, coated ? c : uncoated(c)), display, key});
      }
    }
  }
  // RAL: the first digit of the code names the colour family.
  for (int code : kRalCodes) {
    const std::uint64_t bits = mixBits(0x4A100000ULL + static_cast<std::uint64_t>(code));
    const int spread = static_cast<int>(bits % 1000);
    const int level = static_cast<int>((bits >> 17) % 1000);
    Rgb c;
    switch (code / 1000) {
      case 1:
        c = shade(mix(kGrey, hueColor(200 + spread / 10), 700), level / 2 - 150);
        break;
      case 2:
        c = shade(hueColor(90 + spread / 12), level / 3 - 100);
        break;
      case 3:
        c = shade(hueColor(1490 + spread / 12), -level / 2);
        break;
      case 4:
        c = shade(mix(kGrey, hueColor(1200 + spread / 6), 600), level / 2 - 300);
        break;
      case 5:
        c = shade(mix(kGrey, hueColor(850 + spread / 5), 700), -level * 7 / 10);
        break;
      case 6:
        c = shade(mix(kGrey, hueColor(400 + spread / 4), 600), -level * 7 / 10);
        break;
      case 7:
        c = shade(mix(kGrey, hueColor(spread * 3 / 2), 80), level * 3 / 2 - 750);
        break;
      case 8:
        c = shade(hueColor(60 + spread / 14), -450 - level * 2 / 5);
        break;
      default:
        c = shade(mix(kGrey, hueColor(spread * 3 / 2), 40), level < 500 ? 800 : -800);
        break;
    }
    const std::string name = "RAL " + std::to_string(code);
    out.ral.push_back({valueFor(pool, kPinnedRal, name, c), name, name});
  }
  for (const auto& [rows, pinned] : {std::pair{&out.guideCoated, &kPinnedGuideCoated},
                                     {&out.guideUncoated, &kPinnedGuideUncoated},
                                     {&out.cmykCoated, &kPinnedCmykCoated},
                                     {&out.cmykUncoated, &kPinnedCmykUncoated},
                                     {&out.ral, &kPinnedRal}}) {
    for (const auto& entry : *pinned) {
      const bool present = std::any_of(rows->begin(), rows->end(), [&entry](const Row& r) {
        return r.display == entry.first && r.hex == entry.second;
      });
      if (!present) throw std::runtime_error("pinned row missing: " + entry.first);
    }
  }
  std::sort(out.guideCoated.begin(), out.guideCoated.end(), lessIgnoreCase);
  std::sort(out.guideUncoated.begin(), out.guideUncoated.end(), lessIgnoreCase);
  return out;
}

void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// The invariants the registry relies on, checked before anything is written.
void checkTable(const std::vector<Row>& rows, std::size_t count, const std::string& table,
                std::set<std::string>& keys) {
  check(rows.size() == count, table + ": wrong row count");
  std::set<std::string> displays;
  for (const Row& r : rows) {
    check(r.hex.size() == 6 && r.hex.find_first_not_of("0123456789ABCDEF") == std::string::npos,
          table + ": bad value " + r.hex);
    check(displays.insert(lower(r.display)).second, table + ": display repeated " + r.display);
    check(keys.insert(r.key).second, table + ": key repeated " + r.key);
  }
}

std::string render(const std::vector<Row>& rows, const char* symbol, const char* note) {
  std::ostringstream out;
  out << "// Generated by tools/colors (colors_gen); do not edit.\n"
      << "// " << note << "\n"
      << "#include \"color/color_rows.h\"\n\n"
      << "namespace pkg_colors {\n\n"
      << "const char* const " << symbol << "[" << rows.size() << "][3] = {\n";
  for (const Row& r : rows)
    out << "    {\"" << r.hex << "\", \"" << r.display << "\", \"" << r.key << "\"},\n";
  out << "};\n\n}  // namespace pkg_colors\n";
  return out.str();
}

constexpr const char* kSyntheticNote =
    "Synthetic placeholder values made by a fixed generator, not for colour matching.";

}  // namespace

std::vector<Row> namedRows(std::istream& rgbTxt) {
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(rgbTxt, line)) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream in(line);
    int r = -1, g = -1, b = -1;
    if (!(in >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) continue;
    std::string name;
    std::getline(in >> std::ws, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
      name.pop_back();
    values.emplace(name, hexOf({r, g, b}));
  }
  // Values that differ from the X11 database on purpose, so that every value stays unique.
  const std::map<std::string, std::string> exceptions = {
      {"gold1", "FFD702"}, {"gray30", "4D4D4E"}, {"light", "EEDD82"}};
  std::vector<Row> rows;
  std::set<std::string> seen;
  for (const char* name : kNamedNames) {
    std::string hex;
    if (const auto e = exceptions.find(name); e != exceptions.end()) {
      hex = e->second;
    } else if (const auto v = values.find(name); v != values.end()) {
      hex = v->second;
    } else {
      throw std::runtime_error(std::string("colour name not in rgb.txt: ") + name);
    }
    check(seen.insert(hex).second, std::string("value shared by two names: ") + name);
    rows.push_back({hex, name, name});
  }
  return rows;
}

GeneratedFile namedFile(const std::vector<Row>& rows) {
  std::set<std::string> keys;
  checkTable(rows, 501, "p_named", keys);
  return {"p_named.cpp", render(rows, "kNamedRows", "X11 colour names and values (rgb.txt).")};
}

std::vector<GeneratedFile> syntheticFiles(const std::vector<std::string>& reservedHex) {
  HexPool pool;
  for (const std::string& hex : reservedHex) pool.reserve(hex, "the named table");
  for (const auto* pinned : {&kPinnedGuideCoated, &kPinnedGuideUncoated, &kPinnedCmykCoated,
                             &kPinnedCmykUncoated, &kPinnedRal})
    for (const auto& [display, hex] : *pinned) pool.reserve(hex, display);
  const Synthetic s = makeSynthetic(pool);

  std::set<std::string> keys;
  checkTable(s.guideCoated, kGuideRows, "p_guide_coated", keys);
  checkTable(s.guideUncoated, kGuideRows, "p_guide_uncoated", keys);
  checkTable(s.cmykCoated, kPages * kPageRows, "p_cmyk_coated", keys);
  checkTable(s.cmykUncoated, kPages * kPageRows, "p_cmyk_uncoated", keys);
  checkTable(s.ral, 213, "p_ral", keys);
  check(std::count_if(s.guideCoated.begin(), s.guideCoated.end(),
                      [](const Row& r) { return r.display[0] >= '0' && r.display[0] <= '9'; }) ==
            kGuideNumericRows,
        "p_guide_coated: wrong count of numbered colours");

  return {{"p_guide_coated.cpp", render(s.guideCoated, "kGuideCoatedRows", kSyntheticNote)},
          {"p_guide_uncoated.cpp", render(s.guideUncoated, "kGuideUncoatedRows", kSyntheticNote)},
          {"p_cmyk_coated.cpp", render(s.cmykCoated, "kCmykCoatedRows", kSyntheticNote)},
          {"p_cmyk_uncoated.cpp", render(s.cmykUncoated, "kCmykUncoatedRows", kSyntheticNote)},
          {"p_ral.cpp", render(s.ral, "kRalRows", kSyntheticNote)}};
}

}  // namespace color_gen
