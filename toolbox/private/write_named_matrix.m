function pieces = write_named_matrix(kind, M, picks, names)
% WRITE_NAMED_MATRIX  A named-matrix block (MNE's write_named_matrix) whose
%   float matrix is the numpy array M(picks, :).' (so nrow is the number of
%   columns of M, ncol that of PICKS), as a cell of pieces for
%   WRITE_SMALL_FILE. NAMES are the bytes of the name tags that go before
%   the matrix (row and column names; empty for none). The matrix tag's
%   header and trailer are bytes; its values are bytes when they fit one
%   slice, else a function that writes them a slice at a time (which makes
%   the whole file go to the disk as it is made: see WRITE_SMALL_FILE).
K = base_kinds();
int = K.type.int;
nr = numel(picks);
nc = size(M, 2);
mtype = bitor(K.type.matrix, K.type.float);
if nr * nc <= named_slice()
  values = fiff_engine('encode_epochs', reshape(M(picks, :), 1, []), 1, 1, 1, K.type.float);
else
  values = @(w) named_values(w, M, picks, K.type.float);
end
pieces = {[write_tag(K.tag.block_start, int, K.block.mne_named_matrix), ...
           write_tag(K.tag.mne_nrow, int, nc), write_tag(K.tag.mne_ncol, int, nr), names, ...
           write_be_bytes([kind; mtype; 4 * nr * nc + 12; 0], 'int32').'], ...
          values, ...
          [write_be_bytes([nr; nc; 2], 'int32').', write_tag(K.tag.block_end, int, K.block.mne_named_matrix)]};
end

function w = named_values(w, M, picks, float)
% The values of M(picks, :) as floats in column order (the stored matrix's
% row-major order), a slice of NAMED_SLICE values at a time: the engine
% rounds each to the nearest float as numpy's astype does.
nr = numel(picks);
nc = size(M, 2);
all_rows = isequal(picks(:)', 1:size(M, 1));
step = max(1, floor(named_slice() / max(nr, 1)));
for c0 = 1:step:nc
  c1 = min(nc, c0 + step - 1);
  if all_rows
    X = M(:, c0:c1);
  else
    X = M(picks, c0:c1);
  end
  w = write_bytes(w, fiff_engine('encode_epochs', reshape(X, 1, []), 1, 1, 1, float));
end
end

function n = named_slice()
% The values of a slice: 2^20 (4 MB as floats, 8 MB as the doubles copied
% out of the matrix for it).
n = 2^20;
end
