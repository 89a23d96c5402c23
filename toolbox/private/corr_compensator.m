function comp = corr_compensator(info, from, to, file)
% CORR_COMPENSATOR  The matrix (nchan x nchan) that takes data at CTF
%   compensation grade FROM to grade TO, as MNE's make_compensator(info,
%   from, to) builds it: (I - C_to) * inv(I - C_from), where C_g puts
%   compensation matrix g of info.comps (its rows on the channels it names,
%   its columns read from the reference channels it names) in place; a
%   grade 0 side is I. C_from has columns only on the reference channels F
%   it reads, so its inverse is I + C_from(:, F) * inv(I - C_from(F, F)) on
%   the columns F and I elsewhere: computed so, the matrix has exact zeros
%   off the columns it reads (the read needs no other channel).
%   Errors: zor:badGrade (no compensation matrix of a grade asked for: the
%   message lists the grades the file has), zor:badStructure (a matrix
%   names a channel that is missing or there twice).
n = info.nchan;
I = eye(n);
comp = I;
if from ~= 0
  C = fiff_comp_matrix(info, from, file);
  F = find(any(C ~= 0, 1));
  comp(:, F) = comp(:, F) + C(:, F) / (eye(numel(F)) - C(F, F));
end
if to ~= 0
  comp = (I - fiff_comp_matrix(info, to, file)) * comp;
end
end

function C = fiff_comp_matrix(info, grade, file)
% Compensation matrix GRADE placed on the channels (MNE's _make_compensator).
comps = [];
if isfield(info, 'comps')
  comps = info.comps;
end
k = find([comps.kind] == grade, 1);
if isempty(k)
  have = unique([0 comps.kind]);
  base_fail('badGrade', file, 'there is no compensation matrix of grade %d (the file has grades %s)', ...
            grade, strjoin(arrayfun(@num2str, have, 'UniformOutput', false), ', '));
end
d = comps(k).data;
names = info.ch_names;
n = info.nchan;
cols = zeros(1, numel(d.col_names));
for c = 1:numel(d.col_names)
  at = find(strcmp(names, d.col_names{c}));
  if numel(at) ~= 1
    base_fail('badStructure', file, 'compensation grade %d reads channel %s, which the data have %d times', ...
              grade, d.col_names{c}, numel(at));
  end
  cols(c) = at;
end
% The 0/1 selections on both sides, as MNE multiplies them in.
pre = zeros(numel(cols), n);
pre(sub2ind(size(pre), 1:numel(cols), cols)) = 1;
[dup, first] = unique(d.row_names, 'first');
if numel(dup) < numel(d.row_names)
  twice = d.row_names(setdiff(1:numel(d.row_names), first));
  if any(ismember(twice, names))
    base_fail('badStructure', file, 'compensation grade %d names channel %s twice', grade, ...
              twice{find(ismember(twice, names), 1)});
  end
end
[hit, at] = ismember(names, d.row_names);
post = zeros(n, numel(d.row_names));
post(sub2ind(size(post), find(hit), at(hit))) = 1;
C = post * (d.data * pre);
end
