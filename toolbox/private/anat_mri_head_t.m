function t = anat_mri_head_t(f, mri)
% ANAT_MRI_HEAD_T  The MRI-to-head transform of a forward solution: the
%   first transformation that its parent-MRI block mri holds, turned round
%   when it is stored from head to MRI coordinates. Any other pair of
%   frames, or none, is an error. (MNE 1.3 turns it round for the solution
%   but then refuses the file while it reads the forward's info.)
K = base_kinds();
i = tree_preferred(f, mri, K.tag.coord_trans);
if isempty(i)
  base_fail('badStructure', f.file, 'the forward solution lacks its MRI-to-head transform');
end
t = tag_trans(f, i);
if t.from == K.coord.head && t.to == K.coord.mri
  if ~all(isfinite(t.trans(:))) || rcond(t.trans) < eps
    base_fail('badStructure', f.file, 'the head-to-MRI transform cannot be turned round (it is singular)');
  end
  t = struct('from', t.to, 'to', t.from, 'trans', inv(t.trans));
end
if t.from ~= K.coord.mri || t.to ~= K.coord.head
  base_fail('badStructure', f.file, 'the parent MRI transform goes from frame %d to %d, not between MRI and head', ...
            t.from, t.to);
end
end
