// IDs that the refiners answer for what containers hold (3000..3999). Each is
// assigned once and never reused; formats/container_formats.cpp names them.
#pragma once

#include "zovfi.h"

namespace fiid {

// First answers the refiners look behind (the built-in table's IDs).
inline constexpr FormatId kHtml = 1101;
inline constexpr FormatId kXml = 1150;
inline constexpr FormatId kPostScript = 1580;
inline constexpr FormatId kZip = 1802;
inline constexpr FormatId kZipSfx = 1803;
inline constexpr FormatId kCompress = 1806;
inline constexpr FormatId kTar = 1807;
inline constexpr FormatId kGzip = 1815;

// ZIP packages (3000..3099).
inline constexpr FormatId kOdfText = 3000;
inline constexpr FormatId kOdfSpreadsheet = 3001;
inline constexpr FormatId kOdfPresentation = 3002;
inline constexpr FormatId kOdfDrawing = 3003;
inline constexpr FormatId kOdfFormula = 3004;
inline constexpr FormatId kOdfDatabase = 3005;
inline constexpr FormatId kOdfTextTemplate = 3006;
inline constexpr FormatId kOdfSpreadsheetTemplate = 3007;
inline constexpr FormatId kOdfPresentationTemplate = 3008;
inline constexpr FormatId kOdfDrawingTemplate = 3009;
inline constexpr FormatId kOdfChart = 3010;
inline constexpr FormatId kOdfMasterDocument = 3011;
inline constexpr FormatId kEpub = 3012;
inline constexpr FormatId kSxWriter = 3013;
inline constexpr FormatId kSxCalc = 3014;
inline constexpr FormatId kSxImpress = 3015;
inline constexpr FormatId kSxDraw = 3016;
inline constexpr FormatId kOdfWebTemplate = 3017;
inline constexpr FormatId kDocx = 3020;
inline constexpr FormatId kDocm = 3021;
inline constexpr FormatId kDotx = 3022;
inline constexpr FormatId kDotm = 3023;
inline constexpr FormatId kXlsx = 3024;
inline constexpr FormatId kXlsm = 3025;
inline constexpr FormatId kXltx = 3026;
inline constexpr FormatId kXltm = 3027;
inline constexpr FormatId kXlsb = 3028;
inline constexpr FormatId kPptx = 3029;
inline constexpr FormatId kPptm = 3030;
inline constexpr FormatId kPotx = 3031;
inline constexpr FormatId kPpsx = 3032;
inline constexpr FormatId kVsdx = 3033;
inline constexpr FormatId kXps = 3034;
inline constexpr FormatId kOpenXps = 3035;
inline constexpr FormatId kJar = 3040;
inline constexpr FormatId kWar = 3041;
inline constexpr FormatId kEar = 3042;
inline constexpr FormatId kApk = 3043;
inline constexpr FormatId kXpi = 3044;
inline constexpr FormatId kWebExtension = 3045;
inline constexpr FormatId kKmz = 3046;
inline constexpr FormatId kNupkg = 3047;
inline constexpr FormatId kAppx = 3048;
inline constexpr FormatId kPages = 3049;
inline constexpr FormatId kNumbers = 3050;
inline constexpr FormatId kKeynote = 3051;
inline constexpr FormatId kPages09 = 3052;
inline constexpr FormatId kNumbers09 = 3053;
inline constexpr FormatId kKeynote09 = 3054;
inline constexpr FormatId kIWork = 3055;
inline constexpr FormatId kSketch = 3056;

// Compound documents (3100..3199).
inline constexpr FormatId kMsi = 3100;
inline constexpr FormatId kMsp = 3101;
inline constexpr FormatId kOutlookMsg = 3102;
inline constexpr FormatId kVisio = 3103;
inline constexpr FormatId kPublisher = 3104;
inline constexpr FormatId kProject = 3105;
inline constexpr FormatId kWorks = 3106;
inline constexpr FormatId kThumbsDb = 3107;
inline constexpr FormatId kHangul = 3108;
inline constexpr FormatId kStarWriter = 3109;
inline constexpr FormatId kStarCalc = 3110;
inline constexpr FormatId kStarImpress = 3111;
inline constexpr FormatId kStarDraw = 3112;

// XML vocabularies (3200..3299).
inline constexpr FormatId kSvg = 3200;
inline constexpr FormatId kXhtml = 3201;
inline constexpr FormatId kRss = 3202;
inline constexpr FormatId kAtom = 3203;
inline constexpr FormatId kKml = 3204;
inline constexpr FormatId kGpx = 3205;
inline constexpr FormatId kXslt = 3206;
inline constexpr FormatId kXsd = 3207;
inline constexpr FormatId kRelaxNg = 3208;
inline constexpr FormatId kMathMl = 3209;
inline constexpr FormatId kDocBook = 3210;
inline constexpr FormatId kTei = 3211;
inline constexpr FormatId kDita = 3212;
inline constexpr FormatId kFictionBook = 3213;
inline constexpr FormatId kXslFo = 3214;
inline constexpr FormatId kXliff = 3215;
inline constexpr FormatId kPlist = 3216;
inline constexpr FormatId kCollada = 3217;
inline constexpr FormatId kX3d = 3218;
inline constexpr FormatId kFlatOdfText = 3219;
inline constexpr FormatId kFlatOdfSpreadsheet = 3220;
inline constexpr FormatId kFlatOdfPresentation = 3221;
inline constexpr FormatId kFlatOdfDrawing = 3222;
inline constexpr FormatId kSpreadsheetMl2003 = 3223;
inline constexpr FormatId kWordMl2003 = 3224;
inline constexpr FormatId kGnumeric = 3225;
inline constexpr FormatId kAbiWord = 3226;
inline constexpr FormatId kMusicXml = 3227;
inline constexpr FormatId kXmp = 3228;
inline constexpr FormatId kSoap = 3229;
inline constexpr FormatId kWsdl = 3230;
inline constexpr FormatId kMavenPom = 3231;
inline constexpr FormatId kAnt = 3232;
inline constexpr FormatId kAndroidLayout = 3233;
inline constexpr FormatId kMsBuildProject = 3234;

// Kinds of text (3300..3399).
inline constexpr FormatId kShellScript = 3300;
inline constexpr FormatId kBashScript = 3301;
inline constexpr FormatId kZshScript = 3302;
inline constexpr FormatId kPythonScript = 3303;
inline constexpr FormatId kPerlScript = 3304;
inline constexpr FormatId kRubyScript = 3305;
inline constexpr FormatId kNodeScript = 3306;
inline constexpr FormatId kAwkScript = 3307;
inline constexpr FormatId kTclScript = 3308;
inline constexpr FormatId kPhpScript = 3309;
inline constexpr FormatId kLuaScript = 3310;
inline constexpr FormatId kJson = 3320;
inline constexpr FormatId kJsonLines = 3321;
inline constexpr FormatId kCsv = 3322;
inline constexpr FormatId kTsv = 3323;
inline constexpr FormatId kPemCertificate = 3324;
inline constexpr FormatId kPemPrivateKey = 3325;
inline constexpr FormatId kPemRequest = 3326;
inline constexpr FormatId kPemPublicKey = 3327;
inline constexpr FormatId kICalendar = 3328;
inline constexpr FormatId kVCalendar = 3329;
inline constexpr FormatId kVNote = 3330;
inline constexpr FormatId kMbox = 3331;
inline constexpr FormatId kMailMessage = 3332;
inline constexpr FormatId kUuencode = 3333;
inline constexpr FormatId kXxencode = 3334;
inline constexpr FormatId kYenc = 3335;
inline constexpr FormatId kDiff = 3336;
inline constexpr FormatId kMakefile = 3337;
inline constexpr FormatId kLatex = 3338;
inline constexpr FormatId kTex = 3339;
inline constexpr FormatId kBibtex = 3340;
inline constexpr FormatId kTroff = 3341;
inline constexpr FormatId kManPage = 3342;
inline constexpr FormatId kTexinfo = 3343;
inline constexpr FormatId kMarkdown = 3344;
inline constexpr FormatId kCSource = 3345;
inline constexpr FormatId kCppSource = 3346;
inline constexpr FormatId kJavaSource = 3347;
inline constexpr FormatId kGoSource = 3348;
inline constexpr FormatId kRustSource = 3349;
inline constexpr FormatId kJavaScript = 3350;
inline constexpr FormatId kEps = 3360;
inline constexpr FormatId kType1Font = 3361;
inline constexpr FormatId kType3Font = 3362;
inline constexpr FormatId kType42Font = 3363;
inline constexpr FormatId kIllustrator = 3364;
inline constexpr FormatId kPostScript1 = 3365;
inline constexpr FormatId kPostScript2 = 3366;
inline constexpr FormatId kPostScript3 = 3367;

// Compressed forms that are formats of their own (3400..3499).
inline constexpr FormatId kSvgz = 3400;

}  // namespace fiid
