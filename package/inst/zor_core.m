% ZOR_CORE  Decode FIFF (MEG) files; blend and render images and volumes.
%
%   zor_core is a compiled MEX module. Read a whole FIFF file into a byte
%   array first (fid = fopen(f); B = fread(fid, Inf, 'uint8=>uint8')';) and
%   pass it with the byte offsets (positions) of the tags to decode. The
%   module keeps no state and never opens a file.
%
%   zor_core                     prints the usage text (56 lines)
%   S = zor_core()               also returns the banner: a 1-by-n char row
%                                of three lines, each ending in a line feed
%   [out1, ...] = zor_core(v, arg2, ...)   runs command v
%
% COMMAND NUMBER
%   v is the first element of a real double array, compared as a double:
%   commands 2 to 22 take every v with k-1 < v <= k (2.5 runs command 3);
%   1 and 23 to 26 take only the exact value; v < 1 selects a probe; any
%   other v (0.06 < v < 1, 22.5, 27, Inf, NaN) returns without output.
%
% CONVENTIONS
%   B     byte image: any real numeric, char or logical array, read as its raw
%         bytes in storage order (byte offset 0 = first byte); uint8 is usual.
%   P     tag position: zero-based byte offset of a 16-byte tag header
%         (kind, type, size, next, big-endian int32); the payload starts at
%         P+16. From the listing: P(1) = 0, P(k+1) = P(k) + 16 + size(k).
%   List  position list: a 1-by-N double row; N = its number of columns (a
%         column vector counts as one position). Positions are truncated.
%   Outputs are real and only those requested are made (at least one).
%   n below is taken from the size of the FIRST listed tag for every column.
%
% ERRORS (identifiers; each message starts with the command, "zor_core(8): ")
%   zor_core:invalidCommand    argument 1 is not a non-empty real double array
%   zor_core:missingArgument   an argument the command reads is missing
%   zor_core:wrongClass        an argument of a class the command cannot read
%                              (complex or sparse arrays included)
%   zor_core:argumentTooShort  an argument holds fewer values or bytes than read
%   zor_core:invalidCount      a count that is negative, not finite or >= 2^31
%   zor_core:invalidPosition   a position that is negative, not finite or >= 2^31
%   zor_core:outsideImage      bytes to be read lie outside B (names the
%                              position, the list entry and the image length)
%   zor_core:emptyList         a command that needs one position got none
%   zor_core:invalidSize       a tag size the command cannot use
%   zor_core:invalidDimensions array dimensions the command cannot use
%   zor_core:indexOutOfRange   an index beyond the table it selects from
%   zor_core:divisionByZero    a zero weight sum where weights are divided
%   zor_core:outOfMemory       no memory for the banner or a scratch table
%   Errors are raised before any output is made. Every command below can
%   raise missingArgument and wrongClass; the others are listed per command.
%
% PROBES (v < 1): X = zor_core(v, A)
%   v <= 0.01  double 1x1: A(1)+A(1) (A double)
%   v <= 0.02  double 1x1: first 4 bytes of A as a float in host byte order
%   v <= 0.03  single 1x1: first 4 bytes of A copied unchanged
%   v <= 0.04  single 1x1: first 4 bytes of A read as a big-endian float
%   v <= 0.05  int32 1x1:  first 4 bytes of A read as a big-endian int32
%   v <= 0.06  int32 1x1:  the same, through the byte-offset reader
%   Errors: argumentTooShort (bands 2-6, A under 4 bytes).
%
% COMMAND 1  file check:  L = zor_core(1, B)
%   L  int32 1x1: 1 when B starts with the FIFF file-identification header
%      (kind 100, type 31, size 20, next 0, big-endian), else 0 (also for B
%      under 16 bytes).
%
% COMMANDS 2-5  big-endian arrays:  L = zor_core(k, B(n:end), N)
%   Reads N values from the first byte of argument 2 (N = 1 when omitted):
%   2 uint32, 3 int32, 4 single, 5 int16; L is N-by-1 of that class.
%   N is truncated (2.9 reads 2). Errors: invalidCount, argumentTooShort
%   (fewer than 4N bytes, 2N for command 5).
%
% COMMAND 6  one channel record:
%   [ScanNo,LogNo,kind,cal,coil,pos,unit,name] = zor_core(6, B(P+17:end))
%   Argument 2 starts at the record (the tag's payload); 88 bytes are read.
%   ScanNo, LogNo, kind, coil  int32 1x1
%   cal   single 2x1  [range; cal]
%   pos   single 12x1 location: point, then three unit vectors
%   unit  int32 2x1   [unit; unit multiplier]
%   name  uint8 8x1   the first 8 name bytes, unchanged
%   Errors: argumentTooShort (under 88 bytes).
%
% COMMAND 7  tag listing:  [kind,type,size,next] = zor_core(7, B, length(B))
%   Walks the tags back to back from offset 0 while the position is below
%   the length (truncated; never beyond B). Each output is int32 1x10000,
%   column k = header field of the k-th tag, zeros behind the last tag; a
%   file of more than 10000 tags widens the rows to one column per tag.
%   The walk ends at a header cut off by the end of B or a size <= -16.
%
% COMMAND 8  listed channel records:
%   [ScanNo,LogNo,kind,cal,coil,pos,unit,name] = zor_core(8, B, List)
%   As command 6, one column per position (record at P+16): 1xN, 1xN,
%   1xN int32; cal single 2xN; coil int32 1xN; pos single 12xN; unit int32
%   2xN; name int8 8xN (int8, not uint8: byte 0xC4 reads -60).
%   Errors: invalidPosition, outsideImage.
%
% COMMAND 9  unit scales:  scale = zor_core(9, KindCoil)
%   KindCoil double 2xN: row 1 channel kind, row 2 coil type (truncated).
%   scale double 1xN: kind 1 with coil 3021-3024: 1e15; with 3011-3014 or
%   2: 1e13; with another coil: 0; kind 2: 1e6; any other kind: 1.
%   Errors: argumentTooShort (fewer than 2N values).
%
% COMMAND 10  evoked blocks:  ave = zor_core(10, B, List, CalXRnge)
%   Payload: float offset, float scale, then int16 samples. ave is double
%   n-by-N, n = floor(size/2) - 4; ave(j,i) = (s*scale + offset)*CalXRnge(i).
%   An empty List gives a 0x0 double. Errors: invalidSize (first tag under
%   8 bytes), argumentTooShort (fewer factors than positions),
%   invalidPosition, outsideImage.
%
% COMMANDS 11-13  raw buffers joined:  raw = zor_core(k, B, List)
%   All listed payloads in list order in one row: 11 int16, 12 int32, 13
%   single (bit patterns kept). raw is 1-by-floor(S/w), S the sum of the
%   listed sizes, w = 2 (11) or 4 (12, 13). An empty List gives 1x0.
%   Errors: invalidSize (a negative size, a size sum of 2^31 or more),
%   invalidPosition, outsideImage.
%
% COMMAND 14  dipole waves:  dipole = zor_core(14, B, List)
%   double n-by-N, n = fix(size/4): the float payload of each tag.
%   An empty List gives 0x0. Errors: invalidSize, invalidPosition,
%   outsideImage.
%
% COMMAND 15  digitized points:  pts = zor_core(15, B, List)
%   double 5xN: point kind, point number, x, y, z (record at P+16, 20
%   bytes). Errors: invalidPosition, outsideImage.
%
% COMMANDS 16-19  payload to double:  L = zor_core(k, B, List)
%   double n-by-N, column i = the first n values of tag i's payload:
%   16 uint32 (n = size/4, size unsigned), 17 int32 (n = fix(size/4)),
%   18 float (n = fix(size/4)), 19 int16 (n = fix(size/2)).
%   An empty List gives 0x0. Errors: invalidSize, invalidPosition,
%   outsideImage.
%
% COMMAND 20  stored matrix:  M = zor_core(20, B, P)
%   Only P(1) is used. Rows m and columns q are stored at size-12 and
%   size-8 of the payload; the element type is the low 16 bits of the tag's
%   type: 3 int32, 4 float, any other gives zeros. M is double m-by-q,
%   filled column by column from the stored sequence (the transpose of a
%   row-major view). Errors: emptyList, invalidSize (size under 12),
%   invalidDimensions (m or q negative, or m*q elements not in the payload),
%   invalidPosition, outsideImage.
%
% COMMAND 21  coordinate transformation:  [tag, matrices] = zor_core(21, B, P)
%   Only P(1) is used; offsets are formed from it as doubles (99.7 reads
%   bytes 115 on). tag double 1x2 [from frame, to frame]; matrices double
%   3x8: columns 1-3 the rows of the rotation, 4 the translation, 5-7 the
%   rows of the inverse rotation, 8 the inverse translation.
%   Errors: emptyList, invalidPosition, outsideImage.
%
% COMMAND 22  payload bytes:  L = zor_core(22, B, P)
%   Only P(1) is used. L uint8 1-by-size: the payload bytes in file order.
%   Errors: emptyList, invalidSize (negative), invalidPosition, outsideImage.
%
% COMMAND 23  colour blending:
%   cdata = zor_core(23, cdata1, cdata2, coef1, coef2, color)
%   cdata1, cdata2 uint8 d0-by-d1-by-3 (or more planes); cdata uint8 of the
%   size of cdata1. Per pixel: black in cdata1 gives the fill (color 1:
%   white 255, otherwise black 0; color truncated); else black in cdata2
%   keeps cdata1; else each plane is (a*w1 + b*w2)/(w1+w2), w = fix(coef*100),
%   integer division. Planes beyond the third are 0.
%   Errors: invalidDimensions (cdata1 not 3-D with at least 3 planes),
%   argumentTooShort (cdata2 smaller than cdata1), divisionByZero.
%
% COMMAND 24  mesh stub:  z = zor_core(24, faces, vertices, points)
%   z double M-by-1 of zeros, M = rows(points); the contents are not read.
%
% COMMAND 25  vertex blending:  Q = zor_core(25, Pts, Idx, x, T)
%   Pts double d0-by-d1-by-3 (x, y, z planes); Idx int32, one per point;
%   x double; T double K-by-3 targets. Q double, the size of Pts: a point
%   with Idx = t >= 1 becomes x*point + (1-x)*T(t,:); others are unchanged.
%   Errors: invalidDimensions (Pts not d0-by-d1-by-3 or more planes),
%   argumentTooShort (Idx fewer than d0*d1 elements, T fewer than 3K),
%   indexOutOfRange (an index above K).
%
% COMMAND 26  ray-cast rendering:
%   [meanimg, depth] = zor_core(26, V, vox, X, Y, L, thr, angles, extra)
%   V int16 D0-by-D1-by-D2 volume; vox double voxel sizes (3); X, Y double
%   vectors of M row and N column coordinates of the view; L depth limit;
%   thr threshold; angles double 3 rotation angles in degrees; extra must
%   be given (its values are not used). Rays march along the view depth
%   from the lowest depth upward, one unit per step, with trilinear samples; the
%   first sample >= thr is the hit. meanimg, depth double M-by-N: depth
%   holds the hit depth (-2000 where no hit), meanimg the sum of at most L
%   samples from the hit on, divided by L (0 where no hit).
%   M and N are the larger of the first two dimensions of X and Y.
%   Errors: invalidDimensions (V not 3-D, or more than 2^31-1 voxels),
%   argumentTooShort (vox or angles under 3 values, X or Y shorter than M
%   or N).
%
% Example
%   fid = fopen('raw.fif'); B = fread(fid, Inf, 'uint8=>uint8')'; fclose(fid);
%   if zor_core(1, B)
%     [kind, type, size] = zor_core(7, B, length(B));
%     n = find(kind, 1, 'last');                % tags listed
%     pos = [0 cumsum(16 + double(size(1:n-1)))];
%     ch = pos(kind(1:n) == 203);               % channel-information tags
%     [scan, logno, chkind, cal, coil, loc, unit, name] = zor_core(8, B, ch);
%     scale = zor_core(9, double([chkind; coil]));
%   end
