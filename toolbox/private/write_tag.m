function bytes = write_tag(kind, type, value)
% WRITE_TAG  One whole FIFF tag as a uint8 row, big-endian.
%   bytes = write_tag(kind, type, value) gives the 16-byte header (kind,
%   type, payload size, next = 0) followed by the payload. TYPE is a FIFF
%   type number (base_kinds().type):
%     int, short, float, double   numeric array, written in column order
%     string                      char row, one byte a character (latin1);
%                                 an empty string gives no tag at all
%                                 (empty bytes), as MNE writes none
%     julian                      a day number, or a [year month day] row
%     id_struct                   struct (version, machid (2), secs, usecs)
%                                 or five integers in that order
%     dig_point_struct            struct with kind, ident and r (3 values)
%     coord_trans_struct          struct with from, to and trans (4 x 4);
%                                 the inverse is computed and stored too
%     ch_info_struct              a channel struct as the readers return it
%                                 (the name cut to 15 characters)
%     matrix + element type       (bitor(K.type.matrix, K.type.float) and
%                                 int, short, double): a numeric array A of
%                                 size [d1 ... dn] is stored as the numpy
%                                 array of shape (d1, ..., dn), row-major,
%                                 followed by the trailer [dn ... d1 n]
%   A struct array of dig points or channels gives their tags one after
%   another, one tag each.
K = base_kinds();
switch type
  case K.type.int
    % Header and values in one conversion and one swap.
    n = numel(value);
    bytes = write_be_bytes([kind; type; 4 * n; 0; reshape(double(value), [], 1)], 'int32').';
    return;
  case K.type.short
    payload = fiff_be(value, 'int16');
  case {K.type.float}
    payload = fiff_be(value, 'single');
  case K.type.double
    payload = fiff_be(value, 'double');
  case K.type.string
    if isempty(value)
      bytes = zeros(1, 0, 'uint8');
      return;
    end
    payload = uint8(reshape(double(value), 1, []));
  case K.type.julian
    if numel(value) == 3
      value = datenum(value(1), value(2), value(3)) - datenum(1970, 1, 1) + 2440588;
    end
    payload = fiff_be(value, 'int32');
  case K.type.id_struct
    if isstruct(value)
      value = [value.version, value.machid(:)', value.secs, value.usecs];
    end
    payload = fiff_be(value, 'int32');
  case K.type.dig_point_struct
    n = numel(value);
    words = [fiff_be([[value.kind]; [value.ident]], 'int32', 2, n)
             fiff_be(reshape([value.r], 3, n), 'single', 3, n)];
    bytes = fiff_headers(kind, type, 20, words);
    return;
  case K.type.coord_trans_struct
    n = numel(value);
    words = zeros(104, n, 'uint8');
    for k = 1:n
      T = value(k).trans;
      Ti = T \ eye(4);   % the inverse as numpy computes it (an LU solve)
      words(:, k) = [fiff_be([value(k).from value(k).to], 'int32')'
                     fiff_be([reshape(T(1:3, 1:3)', 1, []) T(1:3, 4)' ...
                              reshape(Ti(1:3, 1:3)', 1, []) Ti(1:3, 4)'], 'single')'];
    end
    bytes = fiff_headers(kind, type, 104, words);
    return;
  case K.type.ch_info_struct
    n = numel(value);
    % The names, cut to 15 characters and padded with NULs to 16, a
    % column each (all at once: a loop costs milliseconds for hundreds).
    list = {value.ch_name};
    len = min(15, cellfun('length', list));
    names = zeros(16, n, 'uint8');
    if n > 0
      text = double(char(list)).';
      w = min(15, size(text, 1));
      keep = bsxfun(@le, (1:w).', len);
      block = text(1:w, :);
      block(~keep) = 0;
      names(1:w, :) = block;
    end
    words = [fiff_be([[value.scanno]; [value.logno]; [value.kind]], 'int32', 3, n)
             fiff_be([[value.range]; [value.cal]], 'single', 2, n)
             fiff_be([value.coil_type], 'int32', 1, n)
             fiff_be(reshape([value.loc], 12, n), 'single', 12, n)
             fiff_be([[value.unit]; [value.unit_mul]], 'int32', 2, n)
             names];
    bytes = fiff_headers(kind, type, 96, words);
    return;
  otherwise
    [coding, elem] = tag_matrix_type(type);
    if ~strcmp(coding, 'dense')
      base_fail('badArgument', '', 'tags of type %d are not written', type);
    end
    switch elem
      case K.type.int
        cls = 'int32';
      case K.type.short
        cls = 'int16';
      case K.type.float
        cls = 'single';
      case K.type.double
        cls = 'double';
      otherwise
        base_fail('badArgument', '', 'matrices of element type %d are not written', elem);
    end
    nd = ndims(value);
    dims = size(value);
    if nd == 2
      value = value.';
    else
      value = permute(value, nd:-1:1);
    end
    payload = [fiff_be(value, cls), fiff_be([fliplr(dims) nd], 'int32')];
end
bytes = [fiff_be([kind type numel(payload) 0], 'int32'), payload];
end

function words = fiff_headers(kind, type, nbytes, words)
% The tags of the columns of WORDS (one payload a column), each behind
% its header, as one row.
n = size(words, 2);
head = fiff_be(repmat([kind; type; nbytes; 0], 1, n), 'int32', 4, n);
words = reshape([head; words], 1, []);
end

function b = fiff_be(v, cls, rows, cols)
% The values of V as class CLS in big-endian byte order: a row, or, with
% rows and cols, a (bytes a value * rows) x cols matrix, a column each.
b = write_be_bytes(v, cls).';
if nargin > 2
  b = reshape(b, numel(b) / max(cols, 1), cols);
end
end
