// The module's help: the banner returned by a call without arguments and the
// usage text it prints, one mexPrintf call per line.
#include <cstring>

#include "mex.h"
#include "zor_gateway.h"

namespace {

// The adjacent literals join into one string of three lines. It is returned to the host as a value
// and not passed to mexPrintf, so the rule against % directives in the usage lines does not apply
// to it.
const char kBanner[] =
    "A program for Neuromagnetometer, VectorView \n"
    "Written by the zor_core developers \n"
    "First released on 22 December 2026 \n";

// sizeof counts the closing zero byte as well, so at most 254 characters of text fit. A longer
// banner stops the build here instead of overrunning the 255-byte buffer that the zero-argument
// call allocates.
static_assert(sizeof kBanner <= 255, "the banner and its zero byte must fit the banner buffer");

}  // namespace

// The usage lines, in the order printed. Each is the whole format text of its
// mexPrintf call and holds no % directive.
const char *const zor_kUsageLines[zor_kUsageLineCount] = {
    "USAGE\n",
    " <1 test\n",
    "  1.x Check FIFF\n",
    "   L=zor_core(1,fiff.B);\n",
    "     1:Yes, 0:No\n",
    "  2.x Swap UINT32 big->little endian\n",
    "   L=zor_core(2,fiff.B(n:end),N);\n",
    "     n:offset, N:number of UINT32\n",
    "  3.x Swap INT32 big->little endian\n",
    "   L=zor_core(3,fiff.B(n:end),N);\n",
    "     n:offset, N:number of INT32\n",
    "  4.x Swap SINGLE big->little endian\n",
    "   L=zor_core(4,fiff.B(n:end),N);\n",
    "     n:offset, N:number of SINGLE\n",
    "  5.x Swap INT16 big->little endian\n",
    "   L=zor_core(5,fiff.B(n:end),N);\n",
    "     n:offset, N:number of INT16\n",
    "  6.x Channel Information\n",
    "   [ScanNo,LogNo,kind,cal,coil,pos,unit,name]\n",
    "    =zor_core(6,fiff.B(n:end));\n",
    "  7.x FIFF list\n",
    "   [kind,type,size,next]=zor_core(7,fiff.B,length(fiff.B));\n",
    "  8.x all channel Information\n",
    "   [ScanNo,LogNo,kind,cal,coil.pos,unit,name]\n",
    "    =zor_core(8,fiff.B,List);\n",
    "  9.x unit scale of all channels\n",
    "   scale=zor_core(9,fiff.KindCoil);\n",
    " 10.x evoked data (short);\n",
    "   ave=zor_core(10,fiff.B,List,CalXRnge);\n",
    " 11.x raw_data (short);\n",
    "   raw=zor_core(11,fiff.B,List);\n",
    " 12.x raw_data (long);\n",
    "   raw=zor_core(12,fiff.B,List);\n",
    " 13.x raw_data (float);\n",
    "   raw=zor_core(13,fiff.B,List);\n",
    " 14.x dipole waves \n",
    "   dipole=zor_core(14,fiff.B,List);\n",
    " 15.x digitized points \n",
    "   pts=zor_core(15,fiff.B, List);\n",
    " 16.x big endian uint32->double\n",
    "   L=zor_core(16,fiff.B,L);\n",
    " 17.x big endian int32->double\n",
    "   L=zor_core(17,fiff.B,L);\n",
    " 18.x big endian float->double\n",
    "   L=zor_core(18,fiff.B,L);\n",
    " 19.x big endian short->double\n",
    "   L=zor_core(19,fiff.B,L);\n",
    " 20.x big endian float/int32 matrix->double\n",
    "   L=zor_core(20,fiff.B,L(1,1);\n",
    " 21.x conversion matrix\n",
    "  [tag,matrices]=zor_core(21,fiff.B,L(1,1);\n",
    " 22.x int8 not string\n",
    "  L=zor_core(22,fiff.B,L(1,1);\n",
    " 23.x adding 3D unit8 arrays\n",
    "  cdata=zor_core(23,cdata1,cdata2,coef1,coef2,color);\n",
    "  color 0:black, 1:white\n",
};

// The buffer belongs to the caller, which turns it into the returned string after this function
// ends.
void zor_ShowHelp(char *buffer) {
    // Copying sizeof kBanner bytes brings the closing zero along, so the caller can read the
    // buffer as a C string whatever it held before.
    std::memcpy(buffer, kBanner, sizeof kBanner);
    // Each line is itself the format argument, so a % added to the table would make mexPrintf look
    // for a value that is not passed; a literal one has to be written as %%. The loop runs over
    // the declared array size, so zor_kUsageLineCount must match the number of lines: raising it
    // without adding a line leaves a null pointer at the end.
    for (const char *line : zor_kUsageLines) mexPrintf(line);
}
